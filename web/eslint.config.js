// Lint rules for the page. Beside the usual checks they keep its shape: web/core imports no
// feature; the features (web/bar, each panel under web/views, web/tools) never import each
// other; only the page root combines them. Warnings count as errors (`npm run lint`).
import { existsSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const webRoot = path.dirname(fileURLToPath(import.meta.url));

// The page root: the only modules that may put features together.
const PAGE_ROOT = ['main.tsx', 'bar/App.tsx', 'bar/panels/registry.ts'];
// Folders under web/views that every feature may use: panel building blocks, the date module.
const SHARED_VIEWS = ['panel', 'dates'];
const TESTS = '**/*.test.{ts,tsx}';

const viewsFolder = path.join(webRoot, 'views');
const panels = existsSync(viewsFolder)
    ? readdirSync(viewsFolder, { withFileTypes: true })
          .filter((entry) => entry.isDirectory() && !SHARED_VIEWS.includes(entry.name))
          .map((entry) => entry.name)
    : [];

const APART = 'Features never import each other; only the page root combines them';
const CORE = 'web/core imports no feature';
const zone = (from, message, except) => ({ target: '.', from, message, ...(except && { except }) });
const noBar = (message = APART) => zone('./bar', message);
const noTools = (message = APART) => zone('./tools', message);
const noPanels = (own) =>
    zone('./views', APART, [...SHARED_VIEWS, ...own].map((name) => `./${name}`));
const noTestCode = zone('./test', 'web/test is for tests only');

/** The import rule for one part of the page; its tests may also use web/test. */
function boundary(files, zones, ignores = []) {
    const rule = (list) => ({
        'import-x/no-restricted-paths': ['error', { basePath: webRoot, zones: list }],
    });
    const own = { files, ignores: [...ignores, TESTS], rules: rule([...zones, noTestCode]) };
    if (zones.length === 0) return [own];
    // An inner list matches a file only when all its patterns do.
    const tests = { files: files.map((glob) => [glob, TESTS]), ignores, rules: rule(zones) };
    return [own, tests];
}

export default defineConfig(
    { ignores: ['dist/**', 'node_modules/**', 'public/**'] },

    js.configs.recommended,
    tseslint.configs.recommended,
    {
        languageOptions: {
            globals: { ...globals.browser },
            parserOptions: {
                project: ['./tsconfig.json', './tsconfig.node.json'],
                tsconfigRootDir: webRoot,
            },
        },
        linterOptions: { reportUnusedDisableDirectives: 'error' },
        rules: {
            // A promise nobody waits for hides its failure; `void` marks the ones left on purpose.
            '@typescript-eslint/no-floating-promises': 'error',
            // React event handlers may be async: they catch their own failures.
            '@typescript-eslint/no-misused-promises': [
                'error',
                { checksVoidReturn: { attributes: false } },
            ],
            '@typescript-eslint/await-thenable': 'error',
            '@typescript-eslint/no-unused-vars': [
                'error',
                { argsIgnorePattern: '^_', varsIgnorePattern: '^_', ignoreRestSiblings: true },
            ],
        },
    },
    {
        files: ['vite.config.ts', 'vitest.e2e.config.ts', 'eslint.config.js', 'e2e/**'],
        languageOptions: { globals: { ...globals.node } },
    },
    { files: ['**/*.js'], ...tseslint.configs.disableTypeChecked },

    {
        files: ['**/*.{ts,tsx}'],
        plugins: { 'react-hooks': reactHooks },
        rules: {
            'react-hooks/rules-of-hooks': 'error',
            'react-hooks/exhaustive-deps': 'error',
        },
    },

    {
        plugins: { 'import-x': importX },
        settings: {
            'import-x/resolver-next': [
                createNodeResolver({ extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'] }),
            ],
        },
        // An import the resolver cannot follow would pass the boundary rule unchecked.
        rules: { 'import-x/no-unresolved': 'error' },
    },

    ...boundary(['core/**'], [noBar(CORE), zone('./views', CORE), noTools(CORE)]),
    ...boundary(['bar/**'], [noPanels([]), noTools()], PAGE_ROOT),
    ...panels.flatMap((panel) =>
        boundary([`views/${panel}/**`], [noBar(), noPanels([panel]), noTools()]),
    ),
    ...boundary(
        SHARED_VIEWS.map((folder) => `views/${folder}/**`),
        [noBar(), noPanels([]), noTools()],
    ),
    ...boundary(['tools/**'], [noBar(), noPanels([])]),
    ...boundary(['assets/**'], [noBar(), noPanels([]), noTools()]),
    ...boundary(PAGE_ROOT, []),
);
