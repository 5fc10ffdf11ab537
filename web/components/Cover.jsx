// Card and editor covers: an image attachment, or one of the built-in scenes.
import { useEffect, useRef } from "react";
import { coverAttachment } from "../model/records.js";
import { SCENE_SIZES, drawScene } from "./coverArt.js";

export function PixelArt({ art }) {
  const ref = useRef(null);
  const size = SCENE_SIZES[art] ?? [192, 62];
  useEffect(() => {
    const canvas = ref.current;
    const raster = drawScene(art);
    const ctx = canvas?.getContext?.("2d");
    if (!raster || !ctx || typeof ImageData === "undefined") return;
    ctx.putImageData(new ImageData(raster.data, raster.width, raster.height), 0, 0);
  }, [art]);
  return <canvas ref={ref} className="pixelArt" width={size[0]} height={size[1]} aria-hidden="true" data-art={art} />;
}

export function TaskCover({ task }) {
  const file = coverAttachment(task);
  if (file) {
    return (
      <img className={task.details?.fit ? "photo fit" : "photo"} src={file.thumb} alt={file.name} draggable={false} />
    );
  }
  if (task.art === "loot" || task.art === "valley") return <PixelArt art={task.art} />;
  return null;
}

export default TaskCover;
