// The page file's markup is already the bar, painted before the page's script has loaded: once two
// frames of it are painted, the window is asked to show it. Whichever asks first, this or the
// page's script (web/core/showFirstWindow.ts), leaves its request in __zemloFirstShow.
(function () {
    var ipc = window.__zemloIpc;
    if (!ipc || document.visibilityState === 'hidden') return;
    requestAnimationFrame(function () {
        requestAnimationFrame(function () {
            if (window.__zemloFirstShow) return;
            var asked = ipc.invoke('window_ready_show', {});
            // A refusal is handled by the page's script, which may come later than the answer.
            asked.catch(function () {});
            window.__zemloFirstShow = asked;
        });
    });
})();
