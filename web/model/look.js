// The names of the interface: themes, accent colours, preset labels, board symbols, and the
// readings of the design record that pick the look and the alerts.

export const ACCENTS = ["#8062ee", "#3574da", "#09876e", "#bd4782"];
export const THEMES = [
  { id: "dark", name: "Тёмная", light: false },
  { id: "ocean", name: "Океан", light: false },
  { id: "pine", name: "Хвоя", light: false },
  { id: "plum", name: "Слива", light: false },
  { id: "light", name: "Светлая", light: true },
  { id: "linen", name: "Лён", light: true },
  { id: "mist", name: "Туман", light: true },
];

// The colour variable of each preset label.
const PRESET_LABEL_COLORS = {
  Дизайн: "lav",
  Разработка: "cyan",
  Геймдизайн: "gold",
  Ошибка: "red",
  Графика: "pink",
  Звук: "green",
  Личное: "green",
  Работа: "cyan",
};
export const PRESET_LABELS = Object.keys(PRESET_LABEL_COLORS);

// A label's own colour, else its preset's (matched exactly), else lavender.
export function labelColor(label) {
  if (label?.color) return label.color;
  const preset = Object.hasOwn(PRESET_LABEL_COLORS, label?.name ?? "") ? PRESET_LABEL_COLORS[label.name] : "";
  return `var(--${preset || "lav"})`;
}

export const BOARD_SYMBOLS = [
  ["board", "Доска"],
  ["game", "Игра"],
  ["home", "Дом"],
  ["work", "Работа"],
  ["bulb", "Идея"],
  ["book", "Книга"],
  ["users", "Команда"],
  ["target", "Цель"],
  ["rocket", "Запуск"],
  ["calendar", "Календарь"],
  ["list", "Список"],
  ["clock", "Время"],
  ["flag", "Флаг"],
  ["star", "Звезда"],
  ["bookmark", "Закладка"],
  ["analytics", "Аналитика"],
  ["wallet", "Финансы"],
  ["cart", "Покупки"],
  ["laptop", "Ноутбук"],
  ["code", "Код"],
  ["bolt", "Молния"],
  ["paint", "Палитра"],
  ["camera", "Камера"],
  ["music", "Музыка"],
  ["image", "Фотография"],
  ["edit", "Карандаш"],
  ["comment", "Общение"],
  ["globe", "Мир"],
  ["plane", "Путешествия"],
  ["pin", "Место"],
  ["mountain", "Горы"],
  ["leaf", "Лист"],
  ["heart", "Сердце"],
  ["coffee", "Кофе"],
  ["gift", "Подарок"],
  ["trophy", "Кубок"],
];

// The symbol a board shows: its own when known, else "board".
export const boardSymbol = (symbol) => (BOARD_SYMBOLS.some(([id]) => id === symbol) ? symbol : "board");

export const ACCENT_NAMES = {
  "#8062ee": "Фиолетовый",
  "#3574da": "Синий",
  "#09876e": "Изумрудный",
  "#bd4782": "Розовый",
};

export const DEFAULT_ALERTS = Object.freeze({
  mode: "kest",
  sound: true,
  animation: true,
  private: false,
  showPet: true,
  quiet: false,
  from: "22:00",
  to: "08:00",
});

const DEFAULT_UI = Object.freeze({
  grid: "dots",
  paper: false,
  noteSize: 15,
  notePreview: false,
  reduceMotion: false,
  weekends: true,
});

// The interface preferences with all six keys, as the settings write them.
export function uiOf(design) {
  const ui = design?.ui ?? {};
  return {
    grid: ["dots", "lines", "off"].includes(ui.grid) ? ui.grid : DEFAULT_UI.grid,
    paper: ui.paper === true,
    noteSize: [14, 15, 17, 19].includes(ui.noteSize) ? ui.noteSize : DEFAULT_UI.noteSize,
    notePreview: ui.notePreview === true,
    reduceMotion: ui.reduceMotion === true,
    weekends: ui.weekends !== false,
  };
}

export function alertsOf(design) {
  const stored = design?.alerts;
  return {
    ...DEFAULT_ALERTS,
    ...stored,
    mode: design?.notifications === false ? "inside" : (stored?.mode ?? "windows"),
  };
}

export function lookOf(design) {
  const known = THEMES.some((theme) => theme.id === design.theme);
  return { theme: known ? design.theme : design.light ? "light" : "dark", key: design.key };
}

export const isLightTheme = (id) => THEMES.find((theme) => theme.id === id)?.light === true;

// The colour palette of boards and lanes; the empty value is the automatic colour.
export const PALETTE = [
  ["", "Авто"],
  ["#9a83ff", "Фиолетовый"],
  ["#608dff", "Синий"],
  ["#27b8dc", "Голубой"],
  ["#26bf94", "Мятный"],
  ["#82b441", "Зелёный"],
  ["#eda333", "Янтарный"],
  ["#ef7755", "Коралловый"],
  ["#eb638a", "Розовый"],
  ["#ae78ce", "Сиреневый"],
];
