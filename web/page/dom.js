// Small pieces of the page's document: elements, counts, names set apart.

export const $ = (id) => document.getElementById(id);

export function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

const number = new Intl.NumberFormat('en');
export const formatNumber = (n) => number.format(n);
export const count = (n, one, many) => `${number.format(n)} ${n === 1 ? one : many}`;

// A name as the engine shows it, set apart from the text around it for
// bidirectional text: no name can reorder what stands beside it.
export const nameElement = (shown, className) => element('bdi', className, shown);

// `text` with each of the `shown` names in it set apart as nameElement does.
export function withNames(parent, text, shown) {
  const names = shown.filter((n) => n.length > 0).sort((a, b) => b.length - a.length);
  for (let at = 0; at < text.length;) {
    let next = text.length;
    let found = '';
    for (const name of names) {
      const i = text.indexOf(name, at);
      if (i !== -1 && i < next) [next, found] = [i, name];
    }
    if (next > at) parent.append(text.slice(at, next));
    if (found) parent.append(element('bdi', '', found));
    at = next + found.length;
  }
  return parent;
}

// Control characters would move the text about; their pictures show where
// they are.
export function visible(line) {
  return line.replace(/[\u0000-\u0008\u000a-\u001f\u007f]/g,
      (c) => String.fromCharCode(c === '\u007f' ? 0x2421 : 0x2400 + c.charCodeAt(0)));
}
