/**
 * An action that switches its element off while `shown` is false and on again,
 * in the same place, when it is true. Switched off, it takes no room and the
 * engine skips it (`content-visibility: hidden`): nothing in it is drawn,
 * focused or found, and it is hidden from assistive technology, yet its style
 * and layout are kept, so a view of thousands of cards comes back as fast as
 * one of a few. (Taking it out of the document instead would make the engine
 * work out the style of every card anew when it is put back; so would marking
 * it `inert`.) Switched on, it starts its entry animation again, as a view
 * newly shown does.
 */
export function keptWhileHidden(node: HTMLElement, shown: boolean) {
  let on = true;
  const show = (next: boolean) => {
    if (next === on) return;
    on = next;
    node.classList.toggle('kept-off', !on);
    if (on) {
      node.removeAttribute('aria-hidden');
      restartAnimations(node);
    } else {
      node.setAttribute('aria-hidden', 'true');
    }
  };
  show(shown);
  return { update: show };
}

/** Starts the element's own animations again from their beginning. */
function restartAnimations(node: HTMLElement) {
  node.style.animationName = 'none';
  void getComputedStyle(node).animationName;
  node.style.removeProperty('animation-name');
}
