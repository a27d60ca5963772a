// uPlot makes its number formatter once, as its module is read, for navigator.language, and a
// language that is no valid tag throws there (WebKitGTK started with LANG=C says "C"), which
// would leave the page without a chart. The page speaks its own language (index.html's lang)
// whatever the browser's is: this module, read just before uPlot, makes navigator say so, and
// restore(), called once uPlot is read, gives the browser's language back. Node, importing the
// page's modules, has no page: there it changes nothing.

const inPage = typeof document === 'object';
const language = inPage ? document.documentElement.lang : undefined;
const own = inPage ? Object.getOwnPropertyDescriptor(navigator, 'language') : undefined;
if (inPage) Object.defineProperty(navigator, 'language', { value: language, configurable: true });

export const PAGE_LANGUAGE = language;

export function restore() {
  if (!inPage) return;
  if (own) Object.defineProperty(navigator, 'language', own);
  else delete navigator.language;
}
