// The page's scripts run in browsers, the service worker in its own scope; each script of the
// page sees the names the others define at its top level.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['page.js', 'progress.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    files: ['page.js'],
    languageOptions: { globals: { createQuarfel: 'readonly', Progress: 'readonly' } },
  },
  // progress.js defines Progress for page.js.
  {
    files: ['progress.js'],
    rules: { 'no-unused-vars': ['error', { varsIgnorePattern: '^Progress$' }] },
  },
  {
    files: ['sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
];
