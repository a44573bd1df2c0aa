// The Settings panel. Not built yet: the frame shows the panel empty.

/** Draws the panel into `settings-panel` and binds its controls. */
export async function renderSettings() {}
