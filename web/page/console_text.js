// A console's width: a line up to this long is never broken, a longer one wraps.
export const COLUMNS = 80;
