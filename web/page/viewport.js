// With a phone's keyboard up, the page fits the part of the screen that is left: the style
// sheet's --viewport-height follows the visual viewport, and the field stays in view.
export function fitViewport(window, field) {
  const viewport = window.visualViewport;
  if (!viewport) return;
  const fit = () => {
    window.document.documentElement.style.setProperty('--viewport-height', `${viewport.height}px`);
    if (window.document.activeElement === field) field.scrollIntoView({ block: 'nearest' });
  };
  viewport.addEventListener('resize', fit);
  fit();
}
