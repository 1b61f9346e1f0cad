interface ImportMetaEnv {
    /** Base address of the product's web site; set at build time (tests point it at loopback). */
    readonly VITE_ZEMLO_SITE_URL?: string;
}
