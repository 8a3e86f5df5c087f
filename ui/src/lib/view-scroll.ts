import type { ViewKey } from './types';

/**
 * An action for the content column, given the view shown: every view opens at
 * its top, except that a return to Skills finds it where it was left (the
 * Skills view is kept built while another shows). The Skills offset is
 * followed while Skills shows, so it is known before a switch lays the column
 * out anew and the engine clamps the offset to the new, shorter view.
 */
export function viewScroll(column: HTMLElement, view: ViewKey) {
  let shown = view;
  let skillsTop = 0;
  const follow = () => {
    if (shown === 'skills') skillsTop = column.scrollTop;
  };
  column.addEventListener('scroll', follow, { passive: true });
  return {
    update(next: ViewKey) {
      if (next === shown) return;
      shown = next;
      // After the views below have been switched in this same update.
      queueMicrotask(() => {
        if (shown === next) column.scrollTop = next === 'skills' ? skillsTop : 0;
      });
    },
    destroy: () => column.removeEventListener('scroll', follow)
  };
}
