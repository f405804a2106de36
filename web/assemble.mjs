// Puts the page together as one file that opens from a plain folder: the
// style, the zip library and the page's script inline, the worker's script
// (the engine with its WebAssembly) as text for a Blob, and a
// Content-Security-Policy that allows just these two inline parts.
//
// The page's script is its modules in page/, from main.js down, put into
// one script by bundle.mjs.
//
//   node assemble.mjs WEB_DIR ENGINE_JS OUT_HTML
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {bundle} from './bundle.mjs';

const [webDir, engineJs, outHtml] = process.argv.slice(2);
if (!outHtml) {
  console.error('usage: node assemble.mjs WEB_DIR ENGINE_JS OUT_HTML');
  process.exit(2);
}
const read = (path) => readFileSync(path, 'utf8');

const fflateDir = join(webDir, 'node_modules', 'fflate');
const fflate = JSON.parse(read(join(fflateDir, 'package.json')));
const licence = read(join(fflateDir, 'LICENSE')).trim().replaceAll('*/', '* /');

const parts = {
  style: `\n${read(join(webDir, 'page.css'))}`,
  worker: `\n${read(engineJs)}\n${read(join(webDir, 'worker.js'))}`,
  script: `\n/*! fflate ${fflate.version}\n${licence}\n*/\n${read(join(fflateDir, 'umd', 'index.js'))}\n` +
      bundle(join(webDir, 'page'), 'main.js'),
};
for (const [name, text] of Object.entries(parts)) {
  // The HTML parser would end the element there.
  if (/<\/(script|style)/i.test(text)) throw new Error(`${name} holds a closing tag`);
}
const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const fills = {
  ...parts,
  'script-hash': hash(parts.script),
  'style-hash': hash(parts.style),
};

const template = read(join(webDir, 'index.html'));
for (const key of Object.keys(fills)) {
  if (template.split(`{{${key}}}`).length !== 2) throw new Error(`index.html needs {{${key}}} once`);
}
writeFileSync(outHtml, template.replace(/\{\{([a-z-]+)\}\}/g, (mark, key) => fills[key] ?? mark));
