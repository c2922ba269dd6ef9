// Runs a Node test file that needs a package of the page's tools, or, where web/node_modules
// lacks it, says so and exits with 77, which ctest counts as skipped rather than passed.
//
//     node web/tests/support/needs.mjs PACKAGE TEST_FILE
import { pathToFileURL } from 'node:url';

const [name, file] = process.argv.slice(2);
try {
  await import(name);
} catch {
  console.log(`${file} needs ${name}, one of the page's tools: run npm ci in web/ first.`);
  process.exit(77);
}
await import(pathToFileURL(file).href);
