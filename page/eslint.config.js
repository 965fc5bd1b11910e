// The page's lint settings, run by tools/page-lint/run (make test runs it).
// Deliberately small: mistakes a reader would not catch, not style, which
// the code's own habits keep.

// What the web view gives every script, and DB, which db.js defines.
const browser = Object.fromEntries(
  [
    'AudioContext', 'Element', 'Event', 'FileReader', 'HTMLElement', 'Image', 'Intl', 'KeyboardEvent',
    'ResizeObserver', 'URL', 'alert', 'cancelAnimationFrame', 'clearTimeout', 'confirm',
    'console', 'document', 'getComputedStyle', 'navigator', 'performance', 'queueMicrotask',
    'requestAnimationFrame', 'setTimeout', 'window',
  ].map((name) => [name, 'readonly']),
);

const rules = {
  'no-undef': 'error',
  'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }],
  'no-redeclare': 'error',
  'no-dupe-keys': 'error',
  'no-duplicate-case': 'error',
  'no-unreachable': 'error',
  'no-self-assign': 'error',
  'no-self-compare': 'error',
  'no-cond-assign': ['error', 'except-parens'],
  'no-constant-condition': ['error', { checkLoops: false }],
  'no-fallthrough': 'error',
  'no-empty': ['error', { allowEmptyCatch: true }],
  'no-var': 'error',
  'prefer-const': 'error',
  eqeqeq: ['error', 'smart'],
  'no-eval': 'error',
  'no-implied-eval': 'error',
  'no-new-func': 'error',
  'no-shadow-restricted-names': 'error',
  'no-use-before-define': ['error', { functions: false, classes: false, variables: false }],
};

export default [
  {
    files: ['**/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...browser, DB: 'readonly' },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules,
  },
  {
    // The command client is a classic script: it makes DB.
    files: ['db.js'],
    languageOptions: { sourceType: 'script', globals: { ...browser } },
  },
  { ignores: ['eslint.config.js'] },
];
