// Standalone build of the fake shell for browser tests: injected before the page's own
// scripts and driven from the test through `window.__fakeShell`.
import { installFakeShell, type FakeShell } from './fakeShell';

declare global {
    interface Window {
        __fakeShell?: FakeShell;
    }
}

window.__fakeShell = installFakeShell(window);
