// Writes the page's tirvo.js: the program's glue as em++ linked it, with its WebAssembly deflated
// (zlib framing, level 9) and in base64 where web/build/unpack_wasm.js holds its placeholder.
//
// Usage: node pack_wasm.js GLUE_JS WASM OUTPUT

import fs from 'node:fs';
import zlib from 'node:zlib';

const [glue, wasm, output] = process.argv.slice(2);
if (!output) throw new Error('usage: node pack_wasm.js GLUE_JS WASM OUTPUT');

const PLACEHOLDER = '@TIRVO_WASM_DEFLATED@';
const script = fs.readFileSync(glue, 'utf8');
const parts = script.split(PLACEHOLDER);
if (parts.length !== 2) throw new Error(`${glue} must hold ${PLACEHOLDER} once`);
const deflated = zlib.deflateSync(fs.readFileSync(wasm), { level: 9 }).toString('base64');
fs.writeFileSync(output, parts[0] + deflated + parts[1]);
