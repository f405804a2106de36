// Puts the page together as one file that opens from a plain folder: the
// style, the zip library and the page's script inline, the worker's script
// (the engine with its WebAssembly) as text for a Blob, and a
// Content-Security-Policy that allows just these two inline parts.
//
// The page's script is its modules in page/, from main.js down, each made a
// function of its own whose exports the modules after it take: a page opened
// from file:// may load no module of its own. They keep to one form, which
// is checked: `import {a, b} from './x.js';` on a line of its own, and
// `export` before a function, class or const at the start of a line.
//
//   node assemble.mjs WEB_DIR ENGINE_JS OUT_HTML
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

const [webDir, engineJs, outHtml] = process.argv.slice(2);
if (!outHtml) {
  console.error('usage: node assemble.mjs WEB_DIR ENGINE_JS OUT_HTML');
  process.exit(2);
}
const read = (path) => readFileSync(path, 'utf8');

function bundle(dir, entry) {
  const done = new Map();
  const order = [];
  const visit = (file, from) => {
    if (done.get(file) === 'open') throw new Error(`${from} and ${file} import each other`);
    if (done.has(file)) return;
    done.set(file, 'open');
    const imports = [];
    const exports = [];
    const body = read(join(dir, file)).split('\n').map((line) => {
      const imported = /^import \{([\w$, ]+)\} from '\.\/([\w.]+\.js)';$/.exec(line);
      if (imported) {
        imports.push({names: imported[1], file: imported[2]});
        return null;
      }
      const exported = /^export (?:async function|function|class|const) ([\w$]+)/.exec(line);
      if (exported) {
        exports.push(exported[1]);
        return line.slice('export '.length);
      }
      if (/^\s*(import|export)\b/.test(line)) throw new Error(`${file}: a form that assemble.mjs does not take: ${line}`);
      return line;
    }).filter((line) => line !== null);
    for (const {file: dependency} of imports) visit(dependency, file);
    done.set(file, 'done');
    const name = (f) => `module_${f.replace(/\.js$/, '')}`;
    order.push([
      `const ${name(file)} = (() => {`,
      ...imports.map(({names, file: dependency}) => `const {${names}} = ${name(dependency)};`),
      ...body,
      `return {${exports.join(', ')}};`,
      '})();',
    ].join('\n'));
  };
  visit(entry, entry);
  return `(() => {\n'use strict';\n${order.join('\n')}\n})();\n`;
}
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
