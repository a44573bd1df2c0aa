// What the quick-capture window needs only once it is shown: the commands
// that store, the time chip and the presets' times, the field's menu and the
// clock style. The page loads this at its first showing, not with the
// document: a window that may never be opened in a session holds no more
// than its document and the few lines that answer the shortcut.

export { addItem, detectItemType } from "../api.js";
export { pendingFromDrop } from "./dropped-items.js";
export { initMenu } from "./menu.js";
export { confirmMoment, refreshPresetLabels } from "./moment-choice.js";
export { attachTimeChip } from "./time-chip.js";
export { formatTime, resolveSchedule } from "../utils/date-utils.js";
export { followSettings } from "../utils/time-style.js";
