// One lint config for the repo: the web client (TypeScript, React), the node dev-service, the test and bench
// scripts. Formatting is prettier's job (see .prettierrc); nothing here fights it.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

const repoRoot = path.dirname(fileURLToPath(import.meta.url));
const webSrc = path.join(repoRoot, 'web', 'src');

// Import zones of web/src, by top folder. Features see the foundations and the shared helpers, never each other;
// app and shell compose features; the foundations and shared helpers know no feature at all. The service client
// (api) is the lowest of all: it knows neither the store nor the desktop bridge, which both build on it. And
// between those, imports go one way: the desktop bridge may use the store (its types), the store never the bridge.
const FEATURES = ['chat', 'composer', 'drawers', 'drop', 'pages'];
const FOUNDATIONS = ['api', 'store', 'native'];
const ALLOWED = {
  app: null, // composes everything
  shell: null,
  ...Object.fromEntries(FEATURES.map((f) => [f, [...FOUNDATIONS, 'shared', 'testing', 'styles']])),
  shared: [...FOUNDATIONS, 'testing', 'styles'],
  testing: [...FOUNDATIONS, 'shared'],
  api: ['testing'],
  store: ['api', 'testing'],
  native: ['api', 'store', 'testing'],
};

function topFolder(file) {
  const rel = path.relative(webSrc, file);
  if (rel.startsWith('..') || path.isAbsolute(rel)) return null;
  const top = rel.split(path.sep)[0];
  // '' = a file directly in web/src (main.tsx, settings.ts); an import of '../drop' names the folder itself.
  return fs.existsSync(path.join(webSrc, top)) && fs.statSync(path.join(webSrc, top)).isDirectory() ? top : '';
}

const importZones = {
  meta: {
    type: 'problem',
    docs: { description: 'keeps imports between the top folders of web/src in their zones' },
    schema: [],
    messages: { zone: "'{{from}}' may not import from '{{to}}' ({{source}}): move what both need to web/src/shared." },
  },
  create(context) {
    const file = context.filename;
    const from = topFolder(file);
    const allowed = from === null ? undefined : ALLOWED[from];
    if (!allowed) return {};
    function check(node) {
      const source = node.source;
      if (!source || source.type !== 'Literal' || typeof source.value !== 'string') return;
      if (!source.value.startsWith('.')) return; // packages are fine
      const to = topFolder(path.resolve(path.dirname(file), source.value));
      if (to === null || to === from) return;
      if (to === '' ? false : !allowed.includes(to)) {
        context.report({ node: source, messageId: 'zone', data: { from, to, source: source.value } });
      }
    }
    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};

// A name starting with "_" says "deliberately unused" (a handler's fixed parameters, an ignored catch); names
// destructured beside a rest element are how a field is left out of a copy.
const unusedOk = {
  argsIgnorePattern: '^_',
  varsIgnorePattern: '^_',
  caughtErrorsIgnorePattern: '^_',
  ignoreRestSiblings: true,
};

export default tseslint.config(
  {
    ignores: [
      '**/node_modules/**',
      'build/**',
      'build-*/**',
      '**/dist/**',
      '**/.tmp/**',
      '.cache/**',
      'tests/unit/**/fixtures/**',
    ],
  },
  js.configs.recommended,
  {
    files: ['**/*.{js,mjs,cjs}'],
    languageOptions: { globals: { ...globals.node } },
    rules: { 'no-unused-vars': ['error', unusedOk] },
  },
  {
    // Browser tests pass functions to the page (page.evaluate, WebDriver scripts): both worlds' names are in scope.
    files: ['e2e/**/*.mjs', 'tests/desktop/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // The injected bridge is a classic script; the shell writes the __RT_*__ values in before injecting it.
    files: ['runtime/js/**/*.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        __RT_ORIGIN__: 'readonly',
        __RT_SECRET__: 'readonly',
        __RT_WINDOW_LABEL__: 'readonly',
        __RT_WEBVIEW_LABEL__: 'readonly',
        __RT_MAX_ARGS_LENGTH__: 'readonly',
        __RT_ARGS_TOO_LONG__: 'readonly',
      },
    },
  },
  {
    files: ['web/**/*.{ts,tsx}'],
    extends: [tseslint.configs.recommended],
    languageOptions: { globals: { ...globals.browser } },
    plugins: { 'react-hooks': reactHooks, varnu: { rules: { 'import-zones': importZones } } },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'varnu/import-zones': 'error',
      '@typescript-eslint/no-unused-vars': ['error', unusedOk],
    },
  },
  {
    // Keys start from the factories' prefixes and roots (web/src/api/queries.ts), never from a literal,
    // so a renamed key cannot silently stop a refresh.
    files: ['web/src/**/*.{ts,tsx}'],
    ignores: ['web/src/api/queries.ts', 'web/src/**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: "Property[key.name='queryKey'] > ArrayExpression > Literal:first-child",
          message: "Build query keys from the factories in web/src/api/queries.ts (queryRoots, a family's all/roots).",
        },
      ],
    },
  },
  {
    // Views reach the service through backendApi only (the request core applies the sign-in rules).
    files: ['web/src/{app,shell,shared,chat,composer,drawers,drop,pages}/**/*.{ts,tsx}'],
    ignores: ['web/src/**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-globals': [
        'error',
        { name: 'fetch', message: 'Call the service through backendApi (web/src/api), never fetch directly.' },
      ],
      'no-restricted-properties': [
        'error',
        { object: 'window', property: 'fetch', message: 'Call the service through backendApi (web/src/api).' },
        { object: 'globalThis', property: 'fetch', message: 'Call the service through backendApi (web/src/api).' },
      ],
    },
  },
  {
    // A view's write goes through the one write hook, which owns the mutation, its guard, refresh and toasts.
    files: ['web/src/**/*.{ts,tsx}'],
    ignores: ['web/src/shared/useWrite.ts', 'web/src/**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [
            {
              name: '@tanstack/react-query',
              importNames: ['useMutation'],
              message: 'Write through useWrite (web/src/shared/useWrite.ts), not a mutation of your own.',
            },
          ],
        },
      ],
    },
  },
  {
    files: ['web/*.{ts,js}', 'web/vitest.setup.ts'],
    languageOptions: { globals: { ...globals.node } },
  },
);
