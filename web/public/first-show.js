// The page file's markup is already the bar. The page's script would run before its first frame
// (and the script's own first render before the second), so it starts only once two frames of the
// markup are painted and the window is asked to show them, or after a short wait when no frame
// comes. Whichever asks first, this or the page's script (web/core/showFirstWindow.ts), leaves its
// request in __zemloFirstShow.
(function () {
    var main = document.currentScript && document.currentScript.getAttribute('data-main');
    var started = false;
    function start() {
        if (started || !main) return;
        started = true;
        var script = document.createElement('script');
        script.type = 'module';
        script.src = main;
        document.head.appendChild(script);
    }
    var ipc = window.__zemloIpc;
    if (!ipc || document.visibilityState === 'hidden') return start();
    window.setTimeout(start, 300);
    requestAnimationFrame(function () {
        requestAnimationFrame(function () {
            if (!window.__zemloFirstShow) {
                var asked = ipc.invoke('window_ready_show', {});
                // A refusal is handled by the page's script, which may come later than the answer.
                asked.catch(function () {});
                window.__zemloFirstShow = asked;
            }
            start();
        });
    });
})();
