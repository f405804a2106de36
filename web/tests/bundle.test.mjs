// The page's modules put into one script: what each module exports reaches
// the modules that import it, each module runs once, before the modules
// that import it; any other form of import or export is refused by name.
import assert from 'node:assert/strict';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';
import {runInNewContext} from 'node:vm';

import {bundle} from '../bundle.mjs';

// The script bundled from `modules` (file name -> text), from main.js.
function bundled(modules) {
  const dir = mkdtempSync(join(tmpdir(), 'verslab-bundle-'));
  try {
    for (const [name, text] of Object.entries(modules)) writeFileSync(join(dir, name), text);
    return bundle(dir, 'main.js');
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}

test('exports reach their importers, each module runs once and before them', () => {
  const script = bundled({
    'main.js': "import {twice, $} from './maths.js';\nimport {log} from './log.js';\nlog(`main ${twice(21)} ${$}`);\n",
    'maths.js': "import {log} from './log.js';\nlog('maths');\nexport function twice(n) {\n  return 2 * n;\n}\nexport const $ = 'dollar';\n",
    'log.js': 'const lines = [];\nexport const log = (line) => lines.push(line);\nglobalThis.lines = lines;\n',
  });
  const context = {};
  runInNewContext(script, context);
  assert.deepEqual([...context.lines], ['maths', 'main 42 dollar']);
  // A name the module does not export is not there for others.
  assert.throws(() => runInNewContext(bundled({
    'main.js': "import {hidden} from './a.js';\nhidden();\n",
    'a.js': 'function hidden() {}\n',
  }), {}), /hidden is not a function/);
});

const kRefused = [
  ['export default function main() {}\n', /main\.js: a form that assemble\.mjs does not take: export default/],
  ['const a = 1;\nexport {a};\n', /main\.js: a form that assemble\.mjs does not take: export \{a\};/],
  ["import {\n  a,\n} from './a.js';\n", /main\.js: a form that assemble\.mjs does not take: import \{/],
  ["import a from './a.js';\n", /main\.js: a form that assemble\.mjs does not take: import a from/],
  ["import {a as b} from './a.js';\n", /main\.js: a form that assemble\.mjs does not take: import \{a as b\}/],
];

for (const [main, why] of kRefused) {
  test(`refused: ${main.split('\n')[0]}`, () => {
    assert.throws(() => bundled({'main.js': main, 'a.js': 'export const a = 1;\n'}), why);
  });
}

test('modules that import each other are refused', () => {
  assert.throws(() => bundled({
    'main.js': "import {a} from './a.js';\n",
    'a.js': "import {b} from './b.js';\nexport const a = 1;\n",
    'b.js': "import {a} from './a.js';\nexport const b = 2;\n",
  }), /b\.js and a\.js import each other/);
});
