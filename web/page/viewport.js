// With a phone's keyboard up, the page fits the part of the screen that is left: the style
// sheet's --viewport-height follows the visual viewport as it changes, and the field stays in
// view. Until it first changes, the style sheet's own height (the dynamic viewport's) fits: a
// page that read the visual viewport as it starts would lay itself out again for it.
export function fitViewport(window, field) {
  const viewport = window.visualViewport;
  if (!viewport) return;
  viewport.addEventListener('resize', () => {
    window.document.documentElement.style.setProperty('--viewport-height', `${viewport.height}px`);
    if (window.document.activeElement === field) field.scrollIntoView({ block: 'nearest' });
  });
}
