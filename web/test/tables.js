// The speed tables in the console's text, found by the engine speeds a pass handed to the page
// (its `rpms`): a table is the line before its first row, which names the gears, and its rows,
// each a line that starts with an engine speed and a colon, blank lines between them.

const firstWord = (line) => line.trim().split(/ +/)[0];

// Every table in `text`, in order: { header, rows }, each a line as the text has it.
export function speedTables(text, rpms) {
  const lines = text.split('\n');
  const tables = [];
  lines.forEach((line, at) => {
    if (firstWord(line) !== `${rpms[0]}:`) return;
    const header = lines.slice(0, at).findLast((l) => l.trim() !== '');
    const rows = [];
    for (const next of lines.slice(at)) {
      if (next.trim() === '') continue;
      if (!firstWord(next).endsWith(':')) break;
      rows.push(next);
    }
    tables.push({ header, rows });
  });
  return tables;
}
