// Which text the page draws in its monospace face (versions, paths, account
// ids, folders): the style rules ask for it, and a class name alone does not
// show that the face really applies.

/**
 * The texts inside `scope` whose element is drawn in the page's monospace
 * face (outermost such elements only), in document order.
 */
export function monoTexts(page, scope) {
  return page.evaluate((selector) => {
    const probe = document.body.appendChild(document.createElement('span'));
    probe.style.fontFamily = 'var(--mono)';
    const mono = getComputedStyle(probe).fontFamily;
    probe.remove();
    const texts = [];
    for (const node of document.querySelectorAll(`${selector} *`)) {
      if (getComputedStyle(node).fontFamily !== mono) continue;
      if (node.parentElement && getComputedStyle(node.parentElement).fontFamily === mono) continue;
      texts.push(node.textContent);
    }
    return texts;
  }, scope);
}
