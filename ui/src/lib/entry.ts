/**
 * An action for an element that enters with an animation whose end is its
 * resting look: once the entry has ended it is let go instead of held, so the
 * engine does not keep the element, and all it holds, drawn apart as an
 * animated layer for as long as it is shown. A long Skills view scrolls and
 * types ten times slower while its entry is held.
 */
export function restAfterEntry(node: Element) {
  const release = (event: Event) => {
    if (event.target !== node) return;
    for (const animation of node.getAnimations()) animation.cancel();
  };
  node.addEventListener('animationend', release);
  return { destroy: () => node.removeEventListener('animationend', release) };
}
