// The element that scrolls the Skills view's grid: the nearest scrolling box
// around it, or the document's own scrolling element. Runs in the page; pass
// it as `(${contentScroller})()` inside an evaluated expression.
export function contentScroller() {
  for (let el = document.querySelector('.skill-grid'); el && el !== document.body; el = el.parentElement) {
    const y = getComputedStyle(el).overflowY;
    if ((y === 'auto' || y === 'scroll') && el.scrollHeight > el.clientHeight) return el;
  }
  return document.scrollingElement;
}
