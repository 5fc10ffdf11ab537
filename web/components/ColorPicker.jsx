// The colour row of boards and lanes: the palette, then a custom colour.
import { useState } from "react";
import { PALETTE } from "../model/look.js";
import { Icon } from "./Icon.jsx";

export function ColorPicker({ value, onChange }) {
  const custom = !PALETTE.some(([color]) => color === value);
  return (
    <div className="colors">
      {PALETTE.map(([color, name]) => (
        <button
          key={name}
          type="button"
          className={color ? "swatch" : "swatch autoColor"}
          title={name}
          aria-label={name}
          aria-pressed={value === color}
          style={color ? { background: color } : undefined}
          onClick={() => onChange(color)}
        />
      ))}
      <label
        className={custom ? "customColor ringed" : "customColor"}
        title={custom ? value : "Свой цвет"}
        style={custom ? { background: value } : undefined}
      >
        <Icon name="paint" />
        <input
          type="color"
          aria-label="Свой цвет"
          value={value || "#8062ee"}
          onChange={(event) => onChange(event.target.value)}
        />
      </label>
    </div>
  );
}

export function ColorField({ initial = "" }) {
  const [value, setValue] = useState(initial);
  return (
    <div className="field colorField">
      <span>Цвет</span>
      <ColorPicker value={value} onChange={setValue} />
      <input type="hidden" name="color" value={value} />
    </div>
  );
}
