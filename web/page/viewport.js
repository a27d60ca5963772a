// With a phone's keyboard up, the page fits the part of the screen that is left: the style
// sheet's --viewport-height follows the visual viewport as it changes, and the field stays in
// view; a pinch's zoom changes nothing. Until it first changes, the style sheet's own height (the
// dynamic viewport's) fits: a page that read the visual viewport as it starts would lay itself
// out again for it.
export function fitViewport(window, field) {
  const viewport = window.visualViewport;
  if (!viewport) return;
  viewport.addEventListener('resize', () => {
    // Zoomed in by a pinch, the visual viewport is smaller by its scale: the page keeps its
    // layout, and follows only what the keyboard takes.
    const height = viewport.height * (viewport.scale || 1);
    window.document.documentElement.style.setProperty('--viewport-height', `${height}px`);
    if (window.document.activeElement === field) field.scrollIntoView({ block: 'nearest' });
  });
}
