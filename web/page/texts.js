// The page's own texts, in Italian like the program's.

// The console's last line once the program has ended.
export const ENDED_LINE =
  'Programma terminato: premi Invio o \u00abRicomincia\u00bb per una nuova sessione.';

// What "Condividi" says once the link is on the clipboard.
export const LINK_COPIED = 'Collegamento copiato negli appunti.';
