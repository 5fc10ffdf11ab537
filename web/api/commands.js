// One function per native command. Arguments are the command's own keys; every function
// resolves with the command's result and rejects with its error text.
import { invoke } from "../shell.js";

export const openNoteLink = (url) => invoke("open_note_link", { url });
export const hideToTray = () => invoke("hide_to_tray", {});
export const previewOpen = (action) => invoke("preview_open", { action });
export const previewVisible = (args) => invoke("preview_visible", args);
export const previewSend = (sample, tray = false) => invoke("preview_send", { sample, tray });
export const previewReady = () => invoke("preview_ready", {});
export const shotFrame = () => invoke("shot_frame", {});
export const shotPresent = (pin = null) => invoke("shot_present", { pin });
export const shotCopy = (bytes) => invoke("shot_copy", bytes);
export const shotSave = (png) => invoke("shot_save", png);
export const shotMessage = (target, payload) => invoke("shot_message", { target, payload });
export const shotConfig = (shortcut) => invoke("shot_config", { shortcut });
export const shotStart = (mode) => invoke("shot_start", { mode });
export const quickMessage = (payload) => invoke("quick_message", { payload });
export const quickHide = () => invoke("quick_hide", {});
export const quickShow = () => invoke("quick_show", {});
export const quickConfig = (shortcut) => invoke("quick_config", { shortcut });
export const focusFinished = (args) => invoke("focus_finished", args);
export const watchFocus = (deadline) => invoke("watch_focus", { deadline });
export const focusSleep = () => invoke("focus_sleep", {});
export const focusSync = (phase, snapshot) => invoke("focus_sync", { phase, snapshot });
export const focusSnapshot = () => invoke("focus_snapshot", {});
export const focusControl = (action) => invoke("focus_control", { action });
export const calendarNotice = (args) => invoke("calendar_notice", args);
export const listenSound = (sounds, tone) => invoke("listen_sound", { sounds, tone });
export const careAvailable = (inside) => invoke("care_available", { inside });
export const testNotification = (sound, sounds) => invoke("test_notification", { sound, sounds });
export const setStartup = (mode, expected) => invoke("set_startup", { mode, expected });
export const startupStatus = () => invoke("startup_status", {});
export const calendars = (portable, request) => invoke("calendars", { portable, request });
// The storage command goes through the router of storage.js (saves carry pending uploads).

// What the system clipboard holds as files: a copied image as one PNG file, or the files of a
// copied file list; each {name, mime, data: Base64}. An empty list when it holds neither.
export const clipboardFiles = () => invoke("clipboard_files", {});
