/**
 * An action that takes its element out of the document while `shown` is false
 * and puts it back in the same place when it is true. What the element holds
 * stays built meanwhile, and none of it is laid out, found or focused; put
 * back, it restarts its animations as any element newly shown does.
 */
export function keptWhileHidden(node: Element, shown: boolean) {
  const place = document.createComment('');
  const show = (on: boolean) => {
    if (on && place.parentNode) place.replaceWith(node);
    else if (!on && node.parentNode) node.replaceWith(place);
  };
  show(shown);
  return { update: show, destroy: () => place.remove() };
}
