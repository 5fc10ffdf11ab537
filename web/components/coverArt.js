// The two built-in cover scenes, rasterised by our own code into RGBA pixels so that a scene
// comes out byte for byte the same on every run and in every engine.

export const SCENE_SIZES = { valley: [192, 79], loot: [192, 62] };

// The scene's own generator: a fresh one per drawing, seed 137.
export function sceneRandom(seed = 137) {
  let s = seed;
  return (n) => {
    s = (s * 16807) % 2147483647;
    return Math.floor((s / 2147483647) * n);
  };
}

function parseColor(text) {
  const hex = text.slice(1);
  const byte = (i) => parseInt(hex.slice(i, i + 2), 16);
  return [byte(0), byte(2), byte(4), hex.length === 8 ? byte(6) : 255];
}

const mix = (a, b, t) => a + (b - a) * t;

function stopsAt(stops, t) {
  const clamped = Math.min(1, Math.max(0, t));
  let i = 1;
  while (i < stops.length - 1 && stops[i][0] < clamped) i += 1;
  const [t0, c0] = stops[i - 1];
  const [t1, c1] = stops[i];
  const k = t1 > t0 ? (clamped - t0) / (t1 - t0) : 0;
  return [0, 1, 2, 3].map((j) => mix(c0[j], c1[j], Math.min(1, Math.max(0, k))));
}

export function linearGradient(y0, y1, colors) {
  const stops = colors.map((c, i) => [i / (colors.length - 1), parseColor(c)]);
  return { at: (_x, y) => stopsAt(stops, (y + 0.5 - y0) / (y1 - y0)) };
}

function radialGradient(cx, cy, r0, r1, from, to) {
  const stops = [
    [0, parseColor(from)],
    [1, parseColor(to)],
  ];
  return { at: (x, y) => stopsAt(stops, (Math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r0) / (r1 - r0)) };
}

// A canvas of its own: filled rectangles, source-over, one colour or a gradient per fill.
export function makeRaster(width, height) {
  const data = new Uint8ClampedArray(width * height * 4);
  const fill = (rx, ry, rw, rh, paint) => {
    let x = Math.floor(rx),
      y = Math.floor(ry),
      w = Math.floor(rw),
      h = Math.floor(rh);
    // A negative size spans back from the corner, as on a canvas.
    if (w < 0) {
      x += w;
      w = -w;
    }
    if (h < 0) {
      y += h;
      h = -h;
    }
    const left = Math.max(0, x),
      right = Math.min(width, x + w);
    const top = Math.max(0, y),
      bottom = Math.min(height, y + h);
    const flat = typeof paint === "string" ? parseColor(paint) : null;
    for (let py = top; py < bottom; py += 1) {
      for (let px = left; px < right; px += 1) {
        const [r, g, b, a] = flat ?? paint.at(px, py);
        const o = (py * width + px) * 4;
        const alpha = a / 255;
        const under = data[o + 3] / 255;
        const out = alpha + under * (1 - alpha);
        if (out === 0) continue;
        data[o] = Math.round((r * alpha + data[o] * under * (1 - alpha)) / out);
        data[o + 1] = Math.round((g * alpha + data[o + 1] * under * (1 - alpha)) / out);
        data[o + 2] = Math.round((b * alpha + data[o + 2] * under * (1 - alpha)) / out);
        data[o + 3] = Math.round(out * 255);
      }
    }
  };
  return { width, height, data, fill };
}

function spark(fill, x, y, color) {
  fill(x - 1, y, 3, 1, color);
  fill(x, y - 2, 1, 5, color);
}

function ridge(fill, r, points, color, bottom = 59) {
  for (let i = 0; i + 1 < points.length; i += 1) {
    const [x0, y0] = points[i];
    const [x1, y1] = points[i + 1];
    for (let x = x0; x < x1; x += 1) {
      const y = Math.round(y0 + ((y1 - y0) * (x - x0)) / (x1 - x0)) + r(3);
      fill(x, y, 1, bottom - y, color);
    }
  }
}

function tree(fill, x, base, h, color) {
  fill(x, base - h, 1, h, color);
  for (let i = 2; i <= h - 2; i += 1) {
    const w = Math.floor((i % 5) * 0.51 + i * 0.125);
    fill(x - w, base - h + i, 2 * w + 1, 1, color);
  }
}

function tower(fill, x, y, w, h) {
  fill(x, y, w, h, "#482b7a");
  fill(x + w - 2, y, 2, h, "#7c3e89");
  for (let k = 0; k <= w + 3; k += 1) {
    const d = Math.floor(k * 0.38);
    fill(x + Math.floor(w / 2) - d, y - w - 3 + k, 2 * d + 1, 1, "#482b7a");
  }
  fill(x + 2, y + 2, 1, 2, "#ffbb7f");
  fill(x + 2, y + 7, 1, 2, "#ffbb7f");
}

// Sky: the gradient, stars, clouds and the sun.
function drawValleySky(fill, r) {
  fill(
    0,
    0,
    192,
    79,
    linearGradient(0, 77, ["#44348f", "#8554c3", "#d777c7", "#ff9e86", "#ffce8b", "#b86ccc", "#7251b8"]),
  );
  for (let i = 0; i < 65; i += 1) {
    const x = r(192);
    const y = r(26);
    fill(x, y, 1, 1, "#ffecffa0");
  }
  for (const [x, y] of [
    [48, 14],
    [98, 22],
    [138, 8],
    [18, 26],
  ])
    spark(fill, x, y, "#fff0c3");
  for (let i = 0; i < 18; i += 1) {
    const x = r(210) - 16;
    const y = 16 + r(26);
    for (let k = 0; k < 7; k += 1) {
      const sx = x + r(23);
      const sy = y - r(4);
      const sw = 5 + r(20);
      const sh = 1 + r(3);
      fill(sx, sy, sw, sh, "#ffb2b553");
    }
    fill(x - 3, y + 1, 19 + r(23), 1, "#ffc99690");
  }
  for (let e = -13; e <= 13; e += 1) {
    const t = Math.round(Math.sqrt(178 - e * e));
    fill(118 - t, 36 + e, 2 * t + 1, 1, "#fff2bb");
  }
  fill(98, 39, 15, 1, "#ffbf95");
  fill(122, 42, 18, 1, "#ffae8b");
}

// The far hills and the castle on its ridge.
function drawValleyCastle(fill, r) {
  ridge(
    fill,
    r,
    [
      [0, 28],
      [35, 43],
      [46, 35],
      [63, 45],
      [77, 39],
      [95, 47],
      [106, 45],
      [123, 50],
      [153, 32],
      [172, 40],
      [192, 31],
    ],
    "#b260aa",
  );
  ridge(
    fill,
    r,
    [
      [0, 28],
      [43, 45],
      [63, 38],
      [77, 46],
      [86, 45],
      [104, 55],
      [131, 48],
      [153, 38],
      [160, 41],
      [192, 21],
    ],
    "#7644a0",
  );
  const castle = "#482b7a";
  fill(48, 34, 29, 12, castle);
  for (const [x, y, w, h] of [
    [53, 29, 7, 16],
    [60, 22, 8, 24],
    [68, 31, 5, 14],
    [45, 34, 5, 13],
    [76, 38, 4, 10],
  ])
    tower(fill, x, y, w, h);
  fill(64, 6, 1, 10, castle);
  fill(65, 7, 6, 3, "#ff7682");
  fill(70, 8, 4, 2, "#ff7682");
  ridge(
    fill,
    r,
    [
      [0, 43],
      [42, 44],
      [51, 39],
      [70, 41],
      [90, 52],
      [108, 57],
      [133, 52],
      [142, 48],
      [160, 45],
      [192, 30],
    ],
    castle,
  );
}

// The lake, the woods and the near ridges with the house.
function drawValleyGround(fill, r) {
  for (let i = 0; i < 175; i += 1) {
    const x = r(192);
    const y = 59 + r(21);
    const w = 1 + r(10);
    fill(x, y, w, 1, Math.abs(x - 114) < r(18) ? "#ffcd8e" : "#ffb7bd77");
  }
  for (let i = 0; i < 62; i += 1) {
    const x = r(192);
    if (x < 86 || x > 135) tree(fill, x, 58, 4 + r(10), "#352465");
  }
  ridge(
    fill,
    r,
    [
      [0, 41],
      [24, 49],
      [42, 55],
      [67, 61],
      [90, 66],
      [101, 80],
      [119, 80],
      [139, 70],
      [155, 60],
      [192, 52],
    ],
    "#302159",
    80,
  );
  const night = "#170f35";
  for (let i = 0; i < 32; i += 1) {
    const x = r(192);
    if (x < 64 || x > 153) tree(fill, x, 70, 6 + r(22), night);
  }
  for (const [x, h] of [
    [3, 69],
    [17, 48],
    [28, 39],
    [40, 27],
    [147, 22],
    [162, 37],
    [180, 55],
    [191, 62],
  ])
    tree(fill, x, 70, h, night);
  ridge(
    fill,
    r,
    [
      [0, 51],
      [30, 61],
      [56, 67],
      [77, 65],
      [88, 67],
      [92, 73],
      [107, 80],
      [126, 78],
      [143, 68],
      [165, 62],
      [192, 49],
    ],
    night,
    80,
  );
  fill(77, 51, 5, 5, night);
  fill(76, 56, 7, 9, night);
  fill(76, 65, 2, 4, night);
  fill(81, 65, 2, 4, night);
  fill(76, 56, 7, 2, "#ff685f");
  fill(71, 57, 6, 2, "#f44960");
  fill(66, 56, 6, 2, "#f44960");
  fill(63, 55, 4, 1, "#ff685f");
  for (let i = 0; i < 34; i += 1) {
    const x = r(190);
    const y = 69 + r(10);
    const w = 1 + r(2);
    fill(x, y, w, 1, "#fc8998a0");
  }
}

// The three layers draw in this order and share one generator, so its draws stay in sequence.
function drawValley(fill, r) {
  drawValleySky(fill, r);
  drawValleyCastle(fill, r);
  drawValleyGround(fill, r);
}

const BASE = ["#1b1332", "#72354a", "#ca6228", "#fa9b39", "#ffe36c", "#fff7bc", "#925a36", "#45223e"];

const SPRITES = [
  [
    26,
    12,
    [...BASE, "#4567b4", "#82cafa", "#d3fcff", "#ffffff", "#957eff", "#5b34ab"],
    [
      "..............00000",
      ".............0abb90",
      "............0abb990",
      "...........0abb9980",
      "..........0abb9980",
      ".........0abb9980",
      "....00..0abb9980",
      "...05400abb9980",
      "...0430abb9980",
      "....049bb9980",
      "....03999980",
      ".....03cc800",
      ".....04cd330",
      "....042034430",
      "...0420.003430",
      "..0420....030",
      "00420......0",
      "0540",
      "0330",
      "000",
    ],
  ],
  [
    80,
    10,
    [...BASE, "#69caff", "#acdfff", "#f9fffd", "#20fada", "#06afab", "#1375a1", "#243e76"],
    [
      ".....000000",
      "....05443420",
      ".....032220",
      "....0a999980",
      "....08888880",
      ".....0a..80",
      ".....0a..80",
      "....0a9...80",
      "...0a9.....80",
      "..0a9...bbb980",
      "..09bbbbbcc880",
      ".09babccccccc80",
      ".09aaccccdccc80",
      ".09bcccccdddc80",
      ".08ccccdddddc80",
      "..08cddddddc80",
      "..08bcddddbc80",
      "...088bbbbb80",
      "....00888800",
      "......0000",
    ],
  ],
  [
    130,
    16,
    BASE,
    [
      "...0000000000000",
      "..054443333344430",
      ".0543222222234430",
      ".04233333333234320",
      "054233333333234320",
      "043211111111123320",
      "043222244422223320",
      "054444545443333320",
      "032111340431112210",
      "043222344431223320",
      "043233322222213320",
      "043222222222213320",
      "043211111111113320",
      "054443333333333320",
      ".0322222222222220",
      ".0000000000000000",
    ],
  ],
];

function drawLoot(fill, r) {
  fill(0, 0, 192, 62, radialGradient(96, 31, 5, 103, "#49346c", "#211d37"));
  for (let x = 0; x <= 180; x += 12) fill(x, 0, 1, 62, "#a5a2ff09");
  for (let y = 1; y <= 61; y += 12) fill(0, y, 192, 1, "#a5a2ff09");
  for (let i = 0; i < 64; i += 1) {
    const x = r(192);
    const y = r(61);
    fill(x, y, 1, 1, "#b494ff88");
  }
  for (const [x, y] of [
    [20, 33],
    [60, 13],
    [71, 43],
    [114, 20],
    [128, 44],
    [170, 17],
  ])
    spark(fill, x, y, "#ffdb93");
  for (const [x, y, palette, rows] of SPRITES) {
    rows.forEach((row, ry) => {
      [...row].forEach((ch, cx) => {
        if (ch !== ".") fill(x + 2 * cx, y + 2 * ry, 2, 2, palette[parseInt(ch, 16)]);
      });
    });
  }
}

// The scene as a raster, or null for a name that is not a scene.
export function drawScene(art) {
  const size = SCENE_SIZES[art];
  if (!size) return null;
  const raster = makeRaster(size[0], size[1]);
  const r = sceneRandom();
  (art === "valley" ? drawValley : drawLoot)(raster.fill, r);
  return raster;
}
