// The mascot: its look record with the tables of skins, accessories and expressions, the
// drawing's choices for a look and a reaction, and the random look.

export const SKINS = {
  Мята: ["#98edac", "#3dc998"],
  Лайм: ["#dcf592", "#83c747"],
  Небесная: ["#aaeafe", "#61bded"],
  Сирень: ["#e3cdff", "#ae8fe8"],
  Персик: ["#ffe1a4", "#ff9d76"],
  Розовая: ["#ffd4e9", "#fa91b9"],
};
export const SKIN_NAMES = Object.keys(SKINS);
export const HATS = ["Кувшинка", "Очки", "Корона", "Наушники", "Шапочка", "Без украшения"];
export const FACES = ["Улыбка", "Спокойное", "Сонное"];
export const REACTIONS = [
  ["happy", "Радость"],
  ["worried", "Волнение"],
  ["focus", "Фокус"],
  ["rest", "Отдых"],
];
export const DEFAULT_NAME = "Сорвик";
export const DEFAULT_LOOK = Object.freeze({ skin: "Мята", hat: "Кувшинка", face: "Улыбка", name: DEFAULT_NAME });

const known = (list, value, fallback) => (typeof value === "string" && list.includes(value) ? value : fallback);

export function normalizeLook(look) {
  const name = typeof look?.name === "string" && look.name.trim() ? look.name.slice(0, 24) : "";
  return {
    skin: known(SKIN_NAMES, look?.skin, DEFAULT_LOOK.skin),
    hat: known(HATS, look?.hat, DEFAULT_LOOK.hat),
    face: known(FACES, look?.face, DEFAULT_LOOK.face),
    name: name || DEFAULT_NAME,
  };
}

// What the figure draws for a look and a reaction.
export function petFeatures(look, reaction) {
  const sleepy = reaction === "rest" || (!reaction && look.face === "Сонное");
  const eyes = sleepy ? "closed" : reaction === "happy" ? "happy" : "open";
  const brows = reaction === "worried" ? "raised" : reaction === "focus" ? "lowered" : "none";
  let mouth = "smile";
  if (sleepy) mouth = "yawn";
  else if (reaction === "worried") mouth = "frown";
  else if (reaction === "happy") mouth = "wide";
  else if (reaction === "focus" || look.face === "Спокойное") mouth = "flat";
  return { sleepy, eyes, brows, mouth };
}

const MOODS = { happy: "радуется", worried: "волнуется", focus: "сосредоточен" };

export function petLabel(look, reaction) {
  const { sleepy } = petFeatures(look, reaction);
  const state = MOODS[reaction] ?? (sleepy ? "зевает" : look.face);
  return (look.name?.trim() || "Кестёнок") + " · " + state;
}

// A new skin other than the current one, any expression and accessory; `random` gives [0, 1).
export function randomLook(look, random = Math.random) {
  const pick = (list) => list[Math.min(list.length - 1, Math.floor(random() * list.length))];
  const skins = SKIN_NAMES.filter((s) => s !== look.skin);
  return { ...look, skin: pick(skins), face: pick(FACES), hat: pick(HATS) };
}
