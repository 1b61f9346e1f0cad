// The package ships no declarations; its users type what they read from it at the call site.
declare module 'lunar-javascript';
