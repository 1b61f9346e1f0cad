import { useState } from 'react';
import {
    copyText,
    ErrorLine,
    PrimaryButton,
    ResultBlock,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useToolOutput,
} from '../kit';
import { jsonToYaml, YAML_SAMPLE, yamlToJson } from './yamlJson';

// Takes no initial input: the panel's clipboard text is not used here.
export default function YamlJson() {
    const [text, setText] = useState(YAML_SAMPLE);
    const { output, error, show } = useToolOutput();
    return (
        <ToolFrame>
            <ToolTextArea label="YAML 或 JSON" value={text} onChange={setText} />
            <ToolRow>
                <PrimaryButton onClick={() => show(yamlToJson(text))}>转成 JSON</PrimaryButton>
                <PrimaryButton onClick={() => show(jsonToYaml(text))}>转成 YAML</PrimaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} onCopy={copyText} grow />
        </ToolFrame>
    );
}
