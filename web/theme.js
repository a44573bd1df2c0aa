// The colour theme of the main window: the root element's `data-theme`,
// which the style sheets read. Start-up and the Settings panel set it.

/** What is applied when the settings name no theme. */
export const DEFAULT_THEME = "light";

/** Sets the colour theme: "light", "dark" or "system". */
export function applyTheme(theme) {
  document.documentElement.dataset.theme = theme;
}

/** Applies the theme the settings name, or the default when they name none. */
export function applyThemeOf(settings) {
  applyTheme(settings?.theme || DEFAULT_THEME);
}
