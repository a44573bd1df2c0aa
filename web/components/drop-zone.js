// The drop area's own wiring: the document's drag events and keeping the web
// view from handling drops itself. Not built yet.

/** Wires the drop area; once, at start-up. */
export function initDropZone() {}
