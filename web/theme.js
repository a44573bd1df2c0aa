// The colour theme of a window: the root element's `data-theme`, which the
// style sheets read. Start-up and the Settings panel set it in the main
// window; a theme saved there is announced to every window, so that the
// quick-capture window follows at once.

import { emit } from "./shell.js";

/** What is applied when the settings name no theme. */
export const DEFAULT_THEME = "light";

/** The event that carries a newly saved theme, as { theme }, to every window. */
export const THEME_CHANGED = "theme-changed";

/** Tells every window that `theme` is now the saved theme. */
export function announceTheme(theme) {
  emit(THEME_CHANGED, { theme }).catch((error) => console.warn("Could not announce the theme:", error));
}

/** Sets the colour theme: "light", "dark" or "system". */
export function applyTheme(theme) {
  document.documentElement.dataset.theme = theme;
}

/** Applies the theme the settings name, or the default when they name none. */
export function applyThemeOf(settings) {
  applyTheme(settings?.theme || DEFAULT_THEME);
}
