/**
 * A key handler that treats Enter and Space like a click on an element that acts as a button,
 * with the key's own default action (scrolling, for Space) suppressed. A held key acts once: its
 * repeats do nothing.
 */
export function activateOnKey(action: (event: KeyboardEvent) => void): (event: KeyboardEvent) => void {
  return (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    if (!event.repeat) action(event);
  };
}
