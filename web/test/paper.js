// The page on paper, for the tests that print it: printed to an A4 PDF by the engine and read back
// as text with pdftotext (Debian's poppler-utils), its layout kept and its pages parted by form
// feeds. Importing it skips the file where pdftotext is missing (skip.js).

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { engine } from './feature.js';
import { unavailable } from './skip.js';

try {
  execFileSync('pdftotext', ['-v'], { stdio: 'ignore' });
} catch {
  unavailable('no pdftotext', `bash tools/setup.sh ${engine.package} poppler-utils`);
}

let printed = 0;

// The text of `page` printed on A4.
export async function printedText(page) {
  printed += 1;
  const pdf = path.join(os.tmpdir(), `tirvo-print-${process.pid}-${printed}.pdf`);
  try {
    await page.pdf({ path: pdf, format: 'A4' });
    return execFileSync('pdftotext', ['-layout', pdf, '-']).toString('utf8');
  } finally {
    fs.rmSync(pdf, { force: true });
  }
}
