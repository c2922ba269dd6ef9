// The program's texts that the page reads or puts into words, written once for the page. Its tests
// take them from here too (web/tests/support/texts.py asks Node.js for them), and tests/texts.mjs
// checks them, as every other copy, against the native program's own output.
// Misspellings and odd blanks are the program's own and stay: "Disaplay", "prefecct", the
// two blanks before "or" in the usage text and the blank that ends three lines of the report.
const texts = {
  usage:
    'Usage: quarfel.exe [--help]|[--disp h|v]|[--numb 20]\n\n--help :display help\n' +
    '--disp :show model of question. You can select h(horizontal)  or v(vertical)\n' +
    '--numb :question number\n\n',
  level: 'Please select level([1]-18):',
  operator: 'Please select operator([+],-):',
  hard: 'Please select Hard([1]-60):',
  header: 'Level={level},Operator={operator},Hard={hard},Disaplay={display},Number={number}',
  horizontal: '{x}{operator}{y}=',
  vertical: '{x:25}\n{operator} {y:23}\n-------------------------\n=',
  right: 'Time used = {seconds}\t=>Right.',
  wrong: 'Time used = {seconds}\t=>Wrong.\t({result})',
  reportHead: 'right\twrong\tovertime ',
  reportRule: '--------------------------------- ',
  counts: '{right}\t{wrong}\t{overtime} ',
  score: 'score={mark}\t{rating}',
  // The lowest mark of each rating.
  ratings: [
    [100, 'king'],
    [90, 'excellent'],
    [80, 'prefecct'],
    [70, 'ok'],
    [60, 'bad'],
    [0, 'low'],
  ],
  // The program writes the question mark as the GBK bytes A3 BF, which the page decodes.
  continue: 'Continue this game\uff1f([y]/n)',
  // What each field of the templates above may hold, as a regular expression that JavaScript
  // and Python read alike.
  fields: {
    level: '\\d{1,10}',
    operator: '[+-]',
    hard: '-?\\d{1,10}',
    display: '[hv]',
    number: '\\d{1,10}',
    x: '\\d{1,19}',
    y: '\\d{1,19}',
    seconds: '\\d{1,10}\\.\\d\\d',
    result: '-?\\d{1,20}',
    right: '\\d{1,10}',
    wrong: '\\d{1,10}',
    overtime: '\\d{1,10}',
    mark: '\\d{1,3}',
    rating: '\\S+',
  },
};
export default texts;

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The template `name` as a regular expression of one whole line or, for a problem in columns,
// of its lines, each field a named group; `{x:25}` is x right-aligned in 25 columns.
export function pattern(name, flags = '') {
  const source = texts[name]
    .split(/(\{\w+(?::\d+)?\})/)
    .map((part, i) => {
      if (i % 2 === 0) return escape(part);
      const [field, width] = part.slice(1, -1).split(':');
      return (width ? ' *' : '') + `(?<${field}>${texts.fields[field]})`;
    })
    .join('');
  return new RegExp(`^${source}$`, flags);
}

// The template `name` with its fields filled in, as the program writes it.
export function fill(name, values) {
  return texts[name].replace(/\{(\w+)(?::(\d+))?\}/g, (_, field, width) =>
    String(values[field]).padStart(Number(width ?? 0)),
  );
}

// The rating of a mark.
export const rating = (mark) => texts.ratings.find(([least]) => mark >= least)[1];
