// The hand-over with the program (web/main.cpp): the hooks its run calls, named here alone, and
// what they hand over decoded. The program writes bytes, which go on as they are, and reads the
// bytes sent; besides, it hands over records in ISO 8859-1 JSON: where the start screen's
// banners are, the question that waits and each tabled pass.

// What a read takes at the end of the input (Ctrl-D on an empty line).
export const END_OF_INPUT = null;
// A read's answer when it must wait: nothing is queued, or the page is to draw first. The program
// then waits for the promise that `wait` gives.
export const MUST_WAIT = 'wait';

export function latin1(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}

const decoded = (bytes) => JSON.parse(latin1(bytes));

// A pass as the page uses it: `{pinion, bell, layout, tyre, goOn, title, rpms, gears: [{name,
// gear, speeds, cells}], table: {length, names, rows: [{head, fields}]}}`, each cell its field's
// text without the blanks that pad it.
export function passOf(bytes) {
  const { gears, table, ...pass } = decoded(bytes);
  return {
    ...pass,
    gears: gears.map((gear, g) => ({
      ...gear,
      cells: table.rows.map((row) => row.fields[g].trimStart()),
    })),
    table: { ...table, names: gears.map((gear) => gear.name) },
  };
}

// The hooks that web/main.cpp calls, each named after what it hands on: `write(bytes)` (a flush),
// `take(capacity)` (a read: at most `capacity` bytes sent, END_OF_INPUT or MUST_WAIT), `wait()`
// (a promise that resolves when a read can take something), `figure({begin, end, label})` (where
// the banners are in what it writes next, and the words they spell), `ask({question, label,
// error, readsNumber, answers: [{answer, name}]})` (the question the next read answers, with the
// error message written since the read before, or null), `pass(pass)`
// (once its table ends the text, before the program writes on) and `end()`.
export const HOOKS = {
  write: 'tirvoWrite',
  take: 'tirvoTake',
  wait: 'tirvoAwait',
  figure: 'tirvoFigure',
  ask: 'tirvoAsk',
  pass: 'tirvoPass',
  end: 'tirvoEnded',
};
// What the hooks hand over as records, and their decoders; the others hand on what they get.
const RECORDS = { figure: decoded, ask: decoded, pass: passOf };

// The hooks of a run, each calling what `on` has for it, with what the program handed over,
// decoded. What `on` leaves out is ignored.
export function programHooks(on) {
  const hooks = {};
  for (const [does, name] of Object.entries(HOOKS)) {
    const decode = RECORDS[does] || ((value) => value);
    hooks[name] = (value) => on[does] && on[does](decode(value));
  }
  return hooks;
}
