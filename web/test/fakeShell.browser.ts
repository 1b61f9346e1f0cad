// Standalone build of the fake shell for browser tests: injected before the page's own
// scripts and driven from the test through `window.__fakeShell`; `__installFakeWindow` puts a
// window behind its window service.
import { installFakeShell, type FakeShell } from './fakeShell';
import { installFakeWindow, type FakeWindow, type FakeWindowOptions } from './fakeWindow';

declare global {
    interface Window {
        __fakeShell?: FakeShell;
        __fakeWindow?: FakeWindow;
        __installFakeWindow?: (options?: FakeWindowOptions) => FakeWindow;
    }
}

window.__fakeShell = installFakeShell(window);
window.__installFakeWindow = (options) => {
    window.__fakeWindow = installFakeWindow(window.__fakeShell!, options);
    return window.__fakeWindow;
};
