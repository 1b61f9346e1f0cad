import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

export default defineConfig({
    root: fileURLToPath(new URL('.', import.meta.url)),
    base: '/',
    plugins: [react(), tailwindcss()],
    build: {
        outDir: 'dist',
        assetsDir: 'assets',
        emptyOutDir: true,
    },
    test: {
        environment: 'jsdom',
        setupFiles: ['./test/setup.ts'],
        include: ['**/*.test.{ts,tsx}'],
        exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
        // The first test of a file pays for its imports; on a loaded two-core runner that alone
        // can pass the 5 s default.
        testTimeout: 30_000,
    },
});
