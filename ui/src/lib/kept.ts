/**
 * An action that switches its element off while `shown` is false and on again,
 * in the same place, when it is true. Switched off, it takes no room and the
 * engine skips it (`content-visibility: hidden`): nothing in it is drawn or
 * found, and it is inert, so neither a pointer nor the keyboard reaches it
 * (WebKit keeps what `content-visibility` hides in its tab order), and hidden
 * from assistive technology. Its style and layout are kept, so it comes back
 * without being built or laid out anew. Switched on, it starts its entry
 * animation again, as a view newly shown does.
 */
export function keptWhileHidden(node: HTMLElement, shown: boolean) {
  let on = true;
  const show = (next: boolean) => {
    if (next === on) return;
    on = next;
    node.classList.toggle('kept-off', !on);
    node.inert = !on;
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
