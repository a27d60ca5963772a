// What the program hands the page (see web/page/handover.js), as the tests make it: a text's
import { HOOKS } from '../../page/handover.js';

// bytes, one a character, and a record, JSON in ISO 8859-1.
export const bytesOf = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
export const recordOf = (value) => bytesOf(JSON.stringify(value));

// The hooks that the page gives a run (`module`, what createTirvo is given), by what each does:
// as web/main.cpp calls them, with their names from handover.js.
export function calledAs(module) {
  return Object.fromEntries(Object.entries(HOOKS).map(([does, name]) => [does, module[name]]));
}
