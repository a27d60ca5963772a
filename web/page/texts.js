// The page's own texts, in Italian like the program's. The program's texts (the questions, the
// answers' names, the pass's title and the table's cells) come from the program itself; these are
// the ones only the page writes.

// The console, once the program has returned.
export const RESTART = 'Ricomincia';
export const ENDED_LINE = `Programma terminato: premi Invio o \u00ab${RESTART}\u00bb per una nuova sessione.`;
// Asked before "Ricomincia" starts a new run over a session that has answers.
export const RESTART_QUESTION =
  'Ricominciare da capo? Il testo e i calcoli di questa sessione andranno persi.';
export const CANCEL = 'Annulla';
// The field's name while no question waits.
export const ANSWER_LABEL = 'Risposta';

// The chart.
export const CHART_BEFORE_PASS = 'Il grafico delle velocit\u00e0 appare dopo il primo calcolo';
export const BACK_TO_TEXT = 'Torna al testo';
export const RPM = 'giri/min';
export const KMH = 'km/h';
export const LATEST_PASS = 'Ultimo calcolo: ';
export const OLDER_PASS = 'Calcolo precedente: ';
export const OLDER_PASS_TIP = ' (calcolo precedente)';
export const SOLID_LINES = 'linee continue';
export const DASHED_LINES = 'linee tratteggiate';
// A speed table's name, which is also how it is announced, from the pass it shows.
export const speedTableName = ({ gears, rpms }) =>
  `Tabella delle velocit\u00e0 in ${KMH}, ${gears.length} marce, da ${rpms[0]} a ${rpms.at(-1)} ${RPM}`;
// The chart's text alternative, before the passes it shows.
export const CHART_DESCRIPTION = `Velocit\u00e0 in ${KMH} per ${RPM} del motore, una linea per marcia.`;

// Installed: a new release waits for the page to be reloaded with no other tab of it open.
export const NEW_RELEASE =
  '\u00c8 pronta una nuova versione: chiudi le altre schede di tirvo e ricarica questa pagina.';

// The link.
export const SHARE = 'Condividi';
export const LINK_COPIED = 'Collegamento copiato negli appunti.';
export const COPY_THIS_LINK = 'Copia questo collegamento: ';
export const NOT_SHAREABLE =
  'Questa pagina \u00e8 aperta dal disco: il suo collegamento non si pu\u00f2 condividere.';
// A link that carries no setup the page can give, or one far too long for any; one that stopped at
// an answer the program rejected; and how the live region announces the answers a link gives.
export const LINK_UNREADABLE =
  'Questo collegamento non si pu\u00f2 leggere: nessuna risposta \u00e8 stata data.';
export const LINK_TOO_LONG =
  'Questo collegamento \u00e8 troppo lungo: nessuna risposta \u00e8 stata data.';
export const LINK_STOPPED =
  'Il collegamento si \u00e8 fermato al primo errore: le sue altre risposte non sono state date.';
export const LINK_SETUP = 'Risposte date dal collegamento.';
