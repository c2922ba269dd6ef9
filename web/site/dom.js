// What the page's views share of the document: finding an element, making one, a table a screen
// reader reads (a caption, header cells), a file to download and the one line a fault is logged
// with.

export const $ = (id) => document.getElementById(id);

// An element with its text (where given, and never as markup) and attributes.
export function node(name, text, attributes = {}) {
  const element = document.createElement(name);
  if (text !== undefined) element.textContent = text;
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

// A cell's content: text, or a node put in as it is.
const filled = (element, content) => {
  if (content instanceof Node) element.append(content);
  else element.textContent = content;
  return element;
};

// An SVG element with its attributes, put at the end of `parent`.
export function svg(name, attributes, parent) {
  const element = document.createElementNS('http://www.w3.org/2000/svg', name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  parent.append(element);
  return element;
}

// Table rows of cells, each text or a node; with `heads`, the first cell of each row heads it.
export function tableRows(rows, heads = true) {
  const body = document.createDocumentFragment();
  for (const row of rows) {
    const tr = node('tr');
    row.forEach((cell, i) =>
      tr.append(filled(heads && !i ? node('th', undefined, { scope: 'row' }) : node('td'), cell)),
    );
    body.append(tr);
  }
  return body;
}

// A table with a caption, a header row and rows of cells; the first cell of each row heads it.
export function table(caption, heads, rows, attributes = {}) {
  const t = node('table', undefined, attributes);
  t.append(node('caption', caption));
  const head = node('tr');
  for (const h of heads) head.append(filled(node('th', undefined, { scope: 'col' }), h));
  t.append(node('thead'));
  t.tHead.append(head);
  const body = node('tbody');
  body.append(tableRows(rows));
  t.append(body);
  return t;
}

// Downloads `text` as a CSV file named `name`.
export function download(name, text) {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/csv' }));
  const link = node('a', undefined, { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// A fault in the Progress section, logged; the game goes on.
export const logError = (error) => console.error('quarfel progress:', error);
