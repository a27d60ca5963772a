// The views the page's browser tests open it in: a desktop, three phones (with touch), and the
// views the console is measured in, each with the layout that 80 columns of the console's font
// give its box there: the console's own where they fit, the narrow one where they do not.

export const DESKTOP = { width: 1400, height: 900 };

// A phone's view of `size`: twice as many device pixels, with touch.
const phone = (size) => ({ ...size, deviceScaleFactor: 2, isMobile: true, hasTouch: true });

// A phone upright, and turned.
export const PORTRAIT = phone({ width: 390, height: 844 });
export const LANDSCAPE = phone({ width: 844, height: 390 });

export const PHONES = [
  ['phone 360x640', phone({ width: 360, height: 640 })],
  ['phone 390x844', PORTRAIT],
  ['phone 844x390', LANDSCAPE],
];

// A desktop smaller than DESKTOP, the size of many a laptop's.
export const SMALL_DESKTOP = { width: 1280, height: 800 };

// The desktop and the phones.
export const EVERY_VIEW = [['desktop', DESKTOP], ...PHONES];

// The phones and a smaller desktop, each with its layout. A landscape phone too is narrow: the
// page's buttons take a column at its right.
export const MEASURED_VIEWS = [
  ...PHONES.map(([view, viewport]) => [view, viewport, 'narrow']),
  ['desktop 1280x800', SMALL_DESKTOP, 'wide'],
];

// A large desktop, with the measured views: where the console's lines are the console's own and
// the box is tallest.
export const LARGE_DESKTOP = { width: 1920, height: 1080 };

// Whether the console shows its narrow layout: prose that wraps; runs in the page.
export const narrowLayout = () =>
  getComputedStyle(document.querySelector('#console .p')).whiteSpace === 'pre-wrap';
