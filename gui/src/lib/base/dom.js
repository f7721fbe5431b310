// The element builder every screen and view uses. Text goes in as text:
// `text` and string children become text nodes, and only the `html`
// attribute sets markup (used for the page's own icon markup, never for
// text from files, the daemon or the update server).

/** Creates an element with attributes and children (see the rules below). */
export function el(tag, attrs = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs ?? {})) {
    if (value === null || value === undefined || value === false) continue;
    if (key === 'class') {
      node.className = value;
    } else if (key === 'html') {
      node.innerHTML = value;
    } else if (key === 'text') {
      node.textContent = value;
    } else if (key === 'dataset') {
      Object.assign(node.dataset, value);
    } else if (key.startsWith('on') && typeof value === 'function') {
      node.addEventListener(key.slice(2).toLowerCase(), value);
    } else {
      node.setAttribute(key, value === true ? '' : String(value));
    }
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    if (typeof child === 'string' || typeof child === 'number') {
      node.append(document.createTextNode(String(child)));
    } else {
      node.append(child);
    }
  }
  return node;
}

/** Removes every child of a node and returns the node. */
export function clear(node) {
  while (node.firstChild) node.removeChild(node.firstChild);
  return node;
}

/**
 * A file path as children for `el`, with a line-break opportunity after each
 * folder separator, so a long path wraps between folder names rather than
 * in the middle of one. The text itself is unchanged (copied, it reads the same).
 */
export function pathChildren(path) {
  const parts = String(path ?? '').split(/(?<=[\\/])/);
  return parts.flatMap((part, index) => (index < parts.length - 1 ? [part, document.createElement('wbr')] : [part]));
}
