/** What the tools panel knows of one tool; the component that draws it is registered apart. */
export interface ToolDefinition {
    /** Lower-case words joined by "-": the key of components, favourites, recents and usage. */
    readonly slug: string;
    readonly name: string;
    /** Id of one of the categories. */
    readonly category: string;
    /** Id of one of the groups; that group's `l1` is `category`. */
    readonly l2: string;
    /** Extra words found by the search, as stored (compared lower-cased). */
    readonly aliases: readonly string[];
    /** An icon name of the icon map. */
    readonly icon: string;
    readonly description: string;
    /** Only "ready" tools are listed in a group, matched to catalogue ids and opened. */
    readonly status: string;
}

export interface ToolCategory {
    readonly id: string;
    readonly label: string;
}

export interface ToolGroup {
    readonly id: string;
    /** The category the group belongs to. */
    readonly l1: string;
    readonly label: string;
}
