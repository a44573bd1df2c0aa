// Moving between views from inside a view. The address fragment names the
// view on screen: the frame (app.js) navigates whenever it changes, so a
// component only has to change it.

/** The view the address fragment names, or "" when it names none. */
export function fragmentView() {
  const text = location.hash.slice(1);
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/**
 * Shows the named view. When the fragment names another view, changing it
 * is enough. When it already names this one no change would follow, so the
 * view's sidebar entry is activated instead; clicking the entry every time
 * would navigate once for the click and once more for the fragment it
 * changes, drawing the view twice.
 */
export function goToView(name) {
  if (fragmentView() !== name) {
    location.hash = name;
    return;
  }
  document.getElementById(`nav-${name}`)?.click();
}
