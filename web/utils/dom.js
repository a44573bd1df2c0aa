// Building page nodes. Text always goes in as text nodes, never as markup.

/**
 * A new element with an optional class name and children; strings become
 * text nodes.
 */
export function el(tag, className, ...children) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  node.append(...children);
  return node;
}

/**
 * Calls `handler` for a click on the overlay itself, unless the press began
 * inside the dialog: selecting text in a field and letting go over the
 * backdrop is not a click outside.
 */
export function onBackdropClick(overlay, handler) {
  let pressedInside = false;
  overlay.addEventListener("mousedown", (event) => {
    pressedInside = event.target !== overlay;
  });
  overlay.addEventListener("click", (event) => {
    const outside = event.target === overlay && !pressedInside;
    pressedInside = false;
    if (outside) handler(event);
  });
}

// Where typed text goes; a check box, a radio button or a button is no such place.
const TYPING = "textarea, select, [contenteditable]:not([contenteditable='false']), input:not([type='checkbox']):not([type='radio']):not([type='button'])";

/** Whether `target` takes typed text, so that single keys are its and not the window's. */
export function isTypingIn(target) {
  return Boolean(target?.closest?.(TYPING));
}
