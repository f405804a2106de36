// The page's modules as one script: a page opened from file:// may load no
// module of its own. Each module becomes a function of its own whose exports
// the modules after it take, from the entry down. They keep to one form,
// which is checked: `import {a, b} from './x.js';` on a line of its own, and
// `export` before a function, class or const at the start of a line.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';

const read = (path) => readFileSync(path, 'utf8');

export function bundle(dir, entry) {
  const done = new Map();
  const order = [];
  const visit = (file, from) => {
    if (done.get(file) === 'open') throw new Error(`${from} and ${file} import each other`);
    if (done.has(file)) return;
    done.set(file, 'open');
    const imports = [];
    const exports = [];
    const body = read(join(dir, file)).split('\n').map((line) => {
      const imported = /^import \{([\w$]+(?:, [\w$]+)*)\} from '\.\/([\w.]+\.js)';$/.exec(line);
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
