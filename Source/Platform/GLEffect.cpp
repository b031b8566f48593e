// The effect runtime (see Effect.h): our effect files compiled into GL programs, with one
// parameter store shared by every technique.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "Platform/D3DX.h"
#include "Platform/EffectFile.h"
#include "Platform/File.h"
#include "Platform/GLDevice.h"
#include "Platform/System.h"
#include "Platform/TextBuffer.h"

namespace Platform::GL
{
    namespace
    {
        // Components of one element of a uniform type; 0 for types the store does not carry.
        int Components(GLenum type)
        {
            // Every value in the store is a float, so bool and int uniforms count the same as
            // float ones. A type that ends in the default, such as a 3x3 matrix, gives 0, and
            // Register then fails the link.
            switch (type)
            {
            case GL_FLOAT:
            case GL_BOOL:
            case GL_INT: return 1;
            case GL_FLOAT_VEC2:
            case GL_BOOL_VEC2:
            case GL_INT_VEC2: return 2;
            case GL_FLOAT_VEC3:
            case GL_BOOL_VEC3:
            case GL_INT_VEC3: return 3;
            case GL_FLOAT_VEC4:
            case GL_BOOL_VEC4:
            case GL_INT_VEC4: return 4;
            case GL_FLOAT_MAT4: return 16;
            default: return 0;
            }
        }

        // Only plain 2D samplers count here; any other sampler type goes on to Components, gets 0
        // and is reported as a type the effect cannot set.
        bool IsSamplerType(GLenum type) { return type == GL_SAMPLER_2D; }
        bool IsIntegerType(GLenum type)
        {
            // GL rejects glUniform*fv on an int uniform, so Upload sends these types through the
            // integer calls.
            return type == GL_BOOL || type == GL_BOOL_VEC2 || type == GL_BOOL_VEC3 || type == GL_BOOL_VEC4 ||
                   type == GL_INT || type == GL_INT_VEC2 || type == GL_INT_VEC3 || type == GL_INT_VEC4;
        }
    }

    // One effect: a store of named parameters and the GL programs that read them. The setters
    // change just the store and stamp the parameter with a new version. BeginPass and
    // CommitChanges send what changed to the current technique's programs, and between BeginPass
    // and EndPass the device asks this object, as its ActivePass, for the program of a draw. Calls
    // nest as Begin, BeginPass, draws with CommitChanges after new values, EndPass, End.
    class Effect final : public RefCounted<ID3DXEffect>, private ActivePass
    {
    public:
        Effect(Device& device) : m_hold(device, true), m_device(device) {}
        ~Effect() override;

        // Runs once on a new object, before any other call. After false the object is only fit to
        // be released, and log holds the reasons.
        bool Load(const std::string& text, const std::string& name, std::string& log);

        HRESULT SetTechnique(D3DXHANDLE technique) override;
        HRESULT Begin(UINT* passes, DWORD flags) override;
        HRESULT BeginPass(UINT pass) override;
        HRESULT CommitChanges() override;
        HRESULT EndPass() override;
        HRESULT End() override;
        // A scalar set on a larger parameter changes just its first component: on a vec4, x
        // changes and y, z and w keep their values.
        HRESULT SetFloat(D3DXHANDLE name, float value) override { return SetValues(name, &value, 1, 1, 1); }
        HRESULT SetBool(D3DXHANDLE name, BOOL value) override
        {
            // Any nonzero BOOL becomes exactly 1, and Switches later tests the stored value
            // against 0.
            const float v = value ? 1.0f : 0.0f;
            return SetValues(name, &v, 1, 1, 1);
        }
        HRESULT SetInt(D3DXHANDLE name, INT value) override
        {
            // A float holds whole numbers exactly up to 16777216 in magnitude; larger ones may be
            // rounded in the store.
            const float v = float(value);
            return SetValues(name, &v, 1, 1, 1);
        }
        HRESULT SetVector(D3DXHANDLE name, const D3DXVECTOR4* value) override
        {
            return value ? SetValues(name, &value->x, 1, 4, 4) : D3DERR_INVALIDCALL;
        }
        HRESULT SetVectorArray(D3DXHANDLE name, const D3DXVECTOR4* values, UINT count) override
        {
            return values ? SetValues(name, &values->x, count, 4, 4) : D3DERR_INVALIDCALL;
        }
        HRESULT SetFloatArray(D3DXHANDLE name, const float* values, UINT count) override
        {
            // Goes through SetFlat because the floats come packed, without the four-float stride
            // of the vector setters.
            return values ? SetFlat(name, values, count) : D3DERR_INVALIDCALL;
        }
        HRESULT SetMatrix(D3DXHANDLE name, const D3DXMATRIX* value) override
        {
            // The 16 floats are stored in memory order from _11 on, row by row; Upload accounts
            // for that order when it hands them to GL.
            return value ? SetValues(name, &value->_11, 1, 16, 16) : D3DERR_INVALIDCALL;
        }
        HRESULT SetMatrixArray(D3DXHANDLE name, const D3DXMATRIX* values, UINT count) override
        {
            return values ? SetValues(name, &values->_11, count, 16, 16) : D3DERR_INVALIDCALL;
        }
        HRESULT SetTexture(D3DXHANDLE name, IDirect3DBaseTexture9* texture) override;
        HRESULT OnLostDevice() override { return D3D_OK; }
        HRESULT OnResetDevice() override { return D3D_OK; }

    private:
        // A value shared by name between all techniques and programs of the effect. The type tells
        // the two kinds apart: SetTexture accepts type 0 alone, and the value setters accept
        // anything but type 0.
        struct Parameter
        {
            std::string name;
            GLenum type = 0;      // 0: a texture parameter
            int components = 0;
            int elements = 0;
            // Holds components * elements floats without padding, so element e starts at e *
            // components: in a vec3[4], element 2 starts at float 6.
            std::vector<float> values;
            // SetTexture takes the reference; it is given back when another texture replaces this
            // one or when the effect is destroyed.
            Texture* texture = nullptr; // referenced
            // The m_clock value of the last set, which Upload compares with each binding's own
            // record.
            unsigned version = 0;       // 0: never set, so never uploaded
        };
        // Ties one uniform of one program to its parameter. The parameter is kept as an index
        // because m_parameters can still grow when a program links at a draw, which would leave a
        // pointer dangling.
        struct Binding
        {
            std::size_t parameter;
            GLint location;
            // Kept per binding because GL stores uniform values in each program object: bringing
            // one program up to date does nothing for another.
            unsigned uploaded = 0;
        };
        // A program with its bindings. With tried set and no program, the link has failed and is
        // not attempted again.
        struct Linked
        {
            std::unique_ptr<Program> program;
            std::vector<Binding> bindings;
            bool tried = false;
        };
        struct Technique
        {
            EffectTechnique description;
            Linked own;     // the technique's vertex program with its fragment program
            Linked builtIn; // the fixed-function vertex program with its fragment program
            // The fragment program's bool uniforms. As Direct3D branches on bool constants without
            // a cost, a pass draws with a build of the programs that has the bools' values written
            // in as constants (made at their first use, one per set of values): software GL runs
            // both sides of a branch on a uniform, so the side a bool turns off would be paid for
            // at every pixel. The plain programs above register the parameters.
            std::vector<std::string> switches;
            // An unordered_map keeps its elements in place while it grows, so the Linked
            // references that Build returns outlive later insertions.
            std::unordered_map<unsigned, Linked> ownBuilds, builtInBuilds; // by Switches()
        };
        // A sampler with a stage reads whatever the device has bound there, under the device's
        // sampler states. One without a stage has its own unit, its own GL sampler object and a
        // texture parameter.
        struct Sampler
        {
            EffectSampler description;
            int unit = 0;
            GLuint sampler = 0;               // texture samplers only
            // SIZE_MAX marks a device-stage sampler, which Commit leaves out of the pass textures.
            std::size_t parameter = SIZE_MAX; // texture samplers only
        };

        Program* ProgramFor(bool pretransformed) override;
        const std::vector<PassTexture>& Textures() override { return m_passTextures; }

        bool Link(Technique& technique, bool builtIn, std::string& log);
        // Does the compiling for plain programs and constant builds alike; the overload above
        // guards the plain ones and lists their switches.
        bool Link(Technique& technique, bool builtIn, Linked& linked, unsigned switches, std::string& log);
        unsigned Switches(const Technique& technique);
        Linked& Build(Technique& technique, bool builtIn, unsigned switches);
        bool Register(Linked& linked, const std::string& label, std::string& log);
        void Upload(Linked& linked);
        void Commit();
        Parameter* Find(D3DXHANDLE name);
        HRESULT SetValues(D3DXHANDLE name, const float* values, UINT count, int given, int stride);
        HRESULT SetFlat(D3DXHANDLE name, const float* values, UINT count);

        DeviceReference m_hold;
        Device& m_device;
        std::string m_name;
        EffectDescription m_description;
        std::vector<Parameter> m_parameters;
        // Maps names to indices into m_parameters. Entries are added but not removed, so an index
        // stays good for the effect's life.
        std::unordered_map<std::string, std::size_t> m_byName;
        std::vector<Technique> m_techniques;
        std::vector<Sampler> m_samplers;
        std::vector<ProgramChunk> m_samplerChunk;
        std::vector<PassTexture> m_passTextures;
        std::vector<GLint> m_ints; // Upload's integer copy of a parameter, kept so a draw allocates nothing
        std::size_t m_current = 0;
        unsigned m_switches = 0; // the current technique's bools as of the last commit
        // One counter for all parameters, raised before use, so the first set gives version 1 and
        // 0 keeps its meaning of never set.
        unsigned m_clock = 0;
        bool m_begun = false, m_inPass = false;
        std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> m_savedRender;
        std::vector<std::tuple<DWORD, D3DSAMPLERSTATETYPE, DWORD>> m_savedSampler;
    };

    Effect::~Effect()
    {
        // Deleting GL objects acts on the current context, so the device's context has to be
        // current first.
        m_device.MakeCurrent();
        // Without this the device would keep a pointer to a destroyed pass.
        if (m_inPass)
            m_device.SetActivePass(nullptr);
        for (Parameter& p : m_parameters)
            if (p.texture)
                p.texture->Release();
        for (Sampler& s : m_samplers)
            if (s.sampler)
                glDeleteSamplers(1, &s.sampler);
        // The programs go here, while the device's context is current, rather than later with the
        // other members. m_hold is declared first and so is destroyed last.
        m_techniques.clear();
    }

    bool Effect::Load(const std::string& text, const std::string& name, std::string& log)
    {
        m_name = name;
        if (!ParseEffectFile(text, name, m_description, log))
            return false;
        m_device.MakeCurrent();

        // Samplers: device stages read their own unit; texture samplers take units from 8 on.
        std::string declarations;
        // Texture samplers take units 8 to 15 in file order; the ninth finds nextUnit at 16 and
        // fails the load. The check comes before glGenSamplers, so no sampler object is lost on
        // that return, and those already in m_samplers are deleted by the destructor.
        int nextUnit = kFirstEffectUnit;
        for (const EffectSampler& d : m_description.samplers)
        {
            Sampler s;
            s.description = d;
            // These declarations are put in front of the effect's own vertex and fragment
            // programs, which can then use the samplers by name.
            declarations += "uniform sampler2D " + d.name + ";\n";
            if (d.stage >= 0)
                s.unit = d.stage;
            else
            {
                if (nextUnit >= kFirstEffectUnit + kEffectUnits)
                {
                    log += name + ":" + std::to_string(d.line) + ": more than " + std::to_string(kEffectUnits) +
                           " texture samplers\n";
                    return false;
                }
                s.unit = nextUnit++;
                // Samplers that name the same texture share one parameter, so a single SetTexture
                // serves them all while each keeps its own unit and filtering.
                auto found = m_byName.find(d.texture);
                if (found == m_byName.end())
                {
                    // The type stays 0, which makes this a texture parameter. A uniform of the
                    // same name would then fail in Register, as its type differs.
                    Parameter p;
                    p.name = d.texture;
                    m_byName[p.name] = m_parameters.size();
                    m_parameters.push_back(p);
                    found = m_byName.find(d.texture);
                }
                s.parameter = found->second;
                glGenSamplers(1, &s.sampler);
                // Wrapping and point filtering are the defaults; states given in the file
                // overwrite them in the loop below.
                DWORD states[D3DSAMP_COUNT] = {};
                states[D3DSAMP_ADDRESSU] = states[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
                states[D3DSAMP_MINFILTER] = states[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
                for (const auto& [state, value] : d.states)
                    states[state] = value;
                SetSamplerFiltering(s.sampler, states);
            }
            m_samplers.push_back(s);
        }
        m_samplerChunk = {{declarations, 1}};

        bool ok = true;
        for (const EffectTechnique& d : m_description.techniques)
        {
            // The technique is built in place because it owns programs through unique_ptr and
            // cannot be copied. All are added before any links, so the vector no longer moves them
            // afterwards.
            m_techniques.push_back(Technique{});
            m_techniques.back().description = d;
        }
        // Every technique's own programs link now; the built-in vertex program is linked now only
        // for techniques that have no vertex program of their own, else at its first use.
        for (Technique& t : m_techniques)
            ok = Link(t, t.description.vertex.empty(), log) && ok;
        // Link stands on the left of && above, so the remaining techniques still link after one
        // fails and the log reports all of their errors at once.
        return ok;
    }

    namespace
    {
        // The name declared by a line "uniform bool NAME;" (blanks around the words allowed), or "".
        std::string BoolUniformName(const std::string& line)
        {
            // For "  uniform bool gLit;" i starts at 2, moves to 10 after "uniform" and to 15
            // after "bool"; end is then 19, and the result is "gLit".
            std::size_t i = line.find_first_not_of(" \t");
            // Matches w at i only when a blank follows it, then moves i to the next word. Thus
            // "uniformbool x;" does not match, and i becomes npos when nothing but blanks is left.
            auto word = [&](const char* w) {
                const std::size_t n = std::strlen(w);
                if (i == std::string::npos || line.compare(i, n, w) != 0 || i + n >= line.size() ||
                    (line[i + n] != ' ' && line[i + n] != '\t'))
                    return false;
                i = line.find_first_not_of(" \t", i + n);
                return true;
            };
            if (!word("uniform") || !word("bool") || i == std::string::npos)
                return "";
            const std::size_t end = line.find_first_not_of(
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_", i);
            if (end == i || end == std::string::npos)
                return "";
            // Nothing but blanks may surround the one semicolon. A list of names, an array, an
            // initialiser or a trailing comment gives "", and such a bool simply stays an ordinary
            // uniform.
            const std::size_t semicolon = line.find_first_not_of(" \t", end);
            if (semicolon == std::string::npos || line[semicolon] != ';' ||
                line.find_first_not_of(" \t", semicolon + 1) != std::string::npos)
                return "";
            return line.substr(i, end - i);
        }

        // The program text with each listed bool uniform declared as a constant of its value
        // (bit i of values for names[i]); the lines stay where they were, for the compiler's log.
        std::string WithConstants(const std::string& text, const std::vector<std::string>& names, unsigned values)
        {
            std::string out;
            std::size_t start = 0;
            // The loop admits start == size so that text ending in a newline yields a last empty
            // line; for "a\n" the second round begins at 2, finds no newline and leaves through
            // the break.
            while (start <= text.size())
            {
                std::size_t end = text.find('\n', start);
                const bool last = end == std::string::npos;
                if (last)
                    end = text.size();
                const std::string line = text.substr(start, end - start);
                const std::string name = BoolUniformName(line);
                const auto found = std::find(names.begin(), names.end(), name);
                if (!name.empty() && found != names.end())
                {
                    // With names {a, b} and values 2, bit 0 is clear and bit 1 is set, so a
                    // becomes false and b true.
                    const bool on = (values >> std::size_t(found - names.begin())) & 1u;
                    out += "const bool " + name + (on ? " = true;" : " = false;");
                }
                else
                    out += line;
                if (last)
                    break;
                out += '\n';
                start = end + 1;
            }
            return out;
        }
    }

    bool Effect::Link(Technique& technique, bool builtIn, std::string& log)
    {
        Linked& linked = builtIn ? technique.builtIn : technique.own;
        // The first outcome, good or bad, is kept, so calling this again costs nothing and does
        // not repeat the log.
        if (linked.tried)
            return linked.program != nullptr;
        // The 0 has no effect here: a plain program is compiled from the unchanged text.
        if (!Link(technique, builtIn, linked, 0, log))
            return false;
        // The list is made from the technique's own program, or from the built-in one where there
        // is no own program. A built-in program linked later must not remake it, because the
        // position of each name is its bit in the keys of the builds already made.
        if (!builtIn || technique.own.program == nullptr)
        {
            // The bools that the fragment program really reads are the ones worth a build each.
            const EffectProgram* fs =
                m_description.FindProgram(technique.description.fragment, EffectProgram::Stage::Fragment);
            technique.switches.clear();
            std::size_t start = 0;
            while (start < fs->source.text.size())
            {
                std::size_t end = fs->source.text.find('\n', start);
                if (end == std::string::npos)
                    end = fs->source.text.size();
                const std::string name = BoolUniformName(fs->source.text.substr(start, end - start));
                // A uniform has to be both declared on a line of its own and reported by the
                // linked program. The limit of 8 keeps the masks in 0 to 255, so at most 256
                // builds can arise for each vertex program.
                for (const ProgramUniform& u : linked.program->Uniforms())
                    if (!name.empty() && u.name == name && u.type == GL_BOOL && u.size == 1 &&
                        technique.switches.size() < 8)
                        technique.switches.push_back(name);
                start = end + 1;
            }
        }
        return true;
    }

    bool Effect::Link(Technique& technique, bool builtIn, Linked& linked, unsigned switches, std::string& log)
    {
        // Set before anything can fail, so a broken program is not compiled again at each draw.
        linked.tried = true;
        const EffectTechnique& d = technique.description;
        // The address of linked tells the cases apart: the technique's own two members are plain
        // programs, anything else is a build from the maps and gets its bools as constants.
        const bool constants = &linked != &technique.own && &linked != &technique.builtIn;

        // Order matters, since GLSL needs a declaration ahead of its use: sampler declarations
        // first, then the common sources, then the program's own text.
        std::vector<ProgramChunk> vertex, fragment = m_samplerChunk;
        for (const EffectSource& c : m_description.common)
            fragment.push_back({c.text, c.firstLine});
        const EffectProgram* fs = m_description.FindProgram(d.fragment, EffectProgram::Stage::Fragment);
        fragment.push_back({constants ? WithConstants(fs->source.text, technique.switches, switches) : fs->source.text,
                            fs->source.firstLine});
        // The fixed-function vertex program brings its own two chunks and takes neither the
        // sampler declarations nor the common sources.
        if (builtIn)
            vertex = {{PretransformGlsl(), 1}, {FixedVertexGlsl(), 1}};
        else
        {
            vertex = m_samplerChunk;
            for (const EffectSource& c : m_description.common)
                vertex.push_back({c.text, c.firstLine});
            const EffectProgram* vs = m_description.FindProgram(d.vertex, EffectProgram::Stage::Vertex);
            vertex.push_back({vs->source.text, vs->source.firstLine});
        }
        // For the build with bools 5 of a technique "Glow" in glow.fx this reads: glow.fx:
        // technique "Glow" (bools 5).
        const std::string label = m_name + ": technique \"" + d.name + "\"" + (builtIn ? " (fixed vertex program)" : "") +
                                  (constants ? " (bools " + std::to_string(switches) + ")" : "");
        linked.program = Program::Build(m_device.Cache(), m_device.ClipFallback(), vertex, fragment, label, log);
        if (!linked.program)
            return false;
        // A program whose uniforms cannot be registered is dropped, so a non-null program also
        // means that its bindings are complete.
        if (!Register(linked, label, log))
        {
            linked.program.reset();
            return false;
        }
        // glUniform1i writes to the program in use, so it is selected first. The units are fixed
        // since Load, which is why setting them once per program is enough.
        m_device.Cache().UseProgram(linked.program->Id());
        for (const Sampler& s : m_samplers)
        {
            // The location is negative for a sampler that this program does not read.
            const GLint location = linked.program->Location(s.description.name.c_str());
            if (location >= 0)
                glUniform1i(location, s.unit);
        }
        return true;
    }

    bool Effect::Register(Linked& linked, const std::string& label, std::string& log)
    {
        for (const ProgramUniform& u : linked.program->Uniforms())
        {
            // Names that begin with uTw_ get no parameter, so the effect neither sets nor uploads
            // them. Samplers are left out because Link gives them their units.
            if (u.name.compare(0, 4, "uTw_") == 0 || IsSamplerType(u.type))
                continue;
            const int components = Components(u.type);
            if (components == 0)
            {
                log += label + ": the uniform \"" + u.name + "\" has a type the effect cannot set\n";
                return false;
            }
            auto found = m_byName.find(u.name);
            // The first program to use a name creates its parameter, filled with zeros; later
            // programs attach to the same one. This can happen in the middle of a draw, so
            // pointers into m_parameters must not be kept across a link.
            if (found == m_byName.end())
            {
                Parameter p;
                p.name = u.name;
                p.type = u.type;
                p.components = components;
                p.elements = u.size;
                p.values.assign(std::size_t(components) * std::size_t(u.size), 0.0f);
                m_byName[p.name] = m_parameters.size();
                m_parameters.push_back(std::move(p));
                found = m_byName.find(u.name);
            }
            const Parameter& p = m_parameters[found->second];
            // A single float array serves every program, so the type and the array size have to
            // agree between them.
            if (p.type != u.type || p.elements != u.size)
            {
                log += label + ": the parameter \"" + u.name + "\" is declared differently in two programs\n";
                return false;
            }
            // Starting from 0 makes the next Upload send everything set so far, which is how a
            // program linked late catches up with the others.
            linked.bindings.push_back(Binding{found->second, u.location, 0});
        }
        return true;
    }

    void Effect::Upload(Linked& linked)
    {
        if (!linked.program)
            return;
        // The glUniform calls below act on the program in use. It is selected even if no value
        // turns out to need sending.
        m_device.Cache().UseProgram(linked.program->Id());
        for (Binding& b : linked.bindings)
        {
            const Parameter& p = m_parameters[b.parameter];
            // If a parameter goes from version 7 to 8, a program that last sent 7 sends it again,
            // while one already at 8 skips it. At version 0 the uniform keeps the value the linked
            // program started with.
            if (p.version == 0 || p.version == b.uploaded)
                continue;
            b.uploaded = p.version;
            const GLsizei n = GLsizei(p.elements);
            const float* v = p.values.data();
            if (IsIntegerType(p.type))
            {
                // The conversion cuts off fractions: 2.9 is sent as 2. Reusing the vector keeps
                // its memory from one draw to the next.
                m_ints.assign(p.values.begin(), p.values.end());
                switch (p.components)
                {
                case 1: glUniform1iv(b.location, n, m_ints.data()); break;
                case 2: glUniform2iv(b.location, n, m_ints.data()); break;
                case 3: glUniform3iv(b.location, n, m_ints.data()); break;
                default: glUniform4iv(b.location, n, m_ints.data()); break;
                }
                continue;
            }
            // Components gives 1 to 4 or 16, so the default below is the 4x4 matrix.
            switch (p.components)
            {
            case 1: glUniform1fv(b.location, n, v); break;
            case 2: glUniform2fv(b.location, n, v); break;
            case 3: glUniform3fv(b.location, n, v); break;
            case 4: glUniform4fv(b.location, n, v); break;
            // Transposed: the GLSL matrix equals the D3DX matrix, and programs write v * M.
            default: glUniformMatrix4fv(b.location, n, GL_TRUE, v); break;
            }
        }
    }

    // Packs the current bool values into the key of a build: with three switches of which the
    // first and third are on, the result is 1 + 4 = 5. A bool that was never set counts as off,
    // since its parameter starts at zero.
    unsigned Effect::Switches(const Technique& technique)
    {
        unsigned values = 0;
        for (std::size_t i = 0; i < technique.switches.size(); ++i)
        {
            const Parameter* p = Find(technique.switches[i].c_str());
            if (p && !p->values.empty() && p->values[0] != 0.0f)
                values |= 1u << i;
        }
        return values;
    }

    Effect::Linked& Effect::Build(Technique& technique, bool builtIn, unsigned switches)
    {
        Linked& plain = builtIn ? technique.builtIn : technique.own;
        // A failed plain program has registered no switches to build from, and without switches a
        // build would equal the plain program.
        if (!plain.program || technique.switches.empty())
            return plain;
        auto& builds = builtIn ? technique.builtInBuilds : technique.ownBuilds;
        // Creates an empty entry at the first use of this set of values; its tried flag then
        // limits the compiling, and the message on failure, to one time.
        Linked& build = builds[switches];
        if (!build.tried)
        {
            std::string log;
            if (!Link(technique, builtIn, build, switches, log))
                OutputDebugString("Effect: " + log);
        }
        // The plain program still reads the bools as uniforms, so it draws with the same values;
        // callers upload to whichever of the two is returned.
        return build.program ? build : plain; // a build that failed falls back on the plain program
    }

    void Effect::Commit()
    {
        Technique& t = m_techniques[m_current];
        // The mask is kept so that draws until the next commit choose the same build, even if a
        // setter changes a bool in between.
        m_switches = Switches(t);
        Upload(Build(t, false, m_switches));
        // The built-in variant is brought up to date only once something has linked it; before
        // that, ProgramFor links and uploads it at the first draw that needs it.
        if (t.builtIn.tried)
            Upload(Build(t, true, m_switches));
        // The list is made anew because a texture may have been replaced or set to null. Its
        // entries take no references; the parameters hold those.
        m_passTextures.clear();
        for (const Sampler& s : m_samplers)
            if (s.parameter != SIZE_MAX)
                m_passTextures.push_back(PassTexture{s.unit, m_parameters[s.parameter].texture, s.sampler});
    }

    // Pretransformed vertices, and techniques without a vertex program of their own, take the
    // built-in vertex program.
    Program* Effect::ProgramFor(bool pretransformed)
    {
        Technique& t = m_techniques[m_current];
        // Commit has already uploaded to this program, so it can be returned as it is.
        if (!pretransformed && t.own.program)
            return Build(t, false, m_switches).program.get();
        if (!t.builtIn.tried)
        {
            std::string log;
            if (!Link(t, true, log))
                OutputDebugString("Effect: " + log);
        }
        // When the link above has failed, Build returns the plain entry without a program, Upload
        // does nothing and the null result makes the device skip the draw.
        Linked& linked = Build(t, true, m_switches);
        // Needed because the commit may have run before this program existed. When nothing has
        // changed since, the versions match and no values are sent.
        Upload(linked);
        return linked.program.get();
    }

    // A handle is read as the parameter's name in text, so each call looks the name up in the map.
    // The pointer is good until a further link adds parameters.
    Effect::Parameter* Effect::Find(D3DXHANDLE name)
    {
        if (!name)
            return nullptr;
        auto found = m_byName.find(name);
        return found == m_byName.end() ? nullptr : &m_parameters[found->second];
    }

    // Here given is the number of floats offered per element and stride the distance between
    // elements in the caller's data. Surplus elements and components are dropped without an error,
    // and parts not covered keep their old values.
    HRESULT Effect::SetValues(D3DXHANDLE name, const float* values, UINT count, int given, int stride)
    {
        Parameter* p = Find(name);
        if (!p || p->type == 0)
            return D3DERR_INVALIDCALL;
        const UINT elements = std::min(count, UINT(p->elements));
        const int take = std::min(given, p->components);
        // Three four-float vectors set on a vec3[2] give elements = 2 and take = 3: floats 0 to 2
        // go to position 0 and floats 4 to 6 to position 3; each w and the third vector are left
        // out.
        for (UINT e = 0; e < elements; ++e)
            std::copy(values + std::size_t(e) * stride, values + std::size_t(e) * stride + take,
                      p->values.begin() + std::ptrdiff_t(e * p->components));
        // The version rises even when the value is the same, so every set leads to an upload in
        // each program that reads the parameter.
        p->version = ++m_clock;
        return D3D_OK;
    }

    HRESULT Effect::SetFlat(D3DXHANDLE name, const float* values, UINT count)
    {
        Parameter* p = Find(name);
        if (!p || p->type == 0)
            return D3DERR_INVALIDCALL;
        // Six floats on a vec3[4] fill its first two elements and leave the others alone; floats
        // past the end of the parameter are ignored.
        const std::size_t n = std::min<std::size_t>(count, p->values.size());
        std::copy(values, values + n, p->values.begin());
        p->version = ++m_clock;
        return D3D_OK;
    }

    HRESULT Effect::SetTexture(D3DXHANDLE name, IDirect3DBaseTexture9* texture)
    {
        Parameter* p = Find(name);
        // The cast gives null both for a null texture, which is allowed and clears the parameter,
        // and for an object of another class, which the next check turns away.
        Texture* t = dynamic_cast<Texture*>(texture);
        if (!p || p->type != 0 || (texture && !t))
            return D3DERR_INVALIDCALL;
        // The new reference is taken before the old one is dropped. If the same texture is set
        // again and this was its last reference, the other order would destroy it in between.
        if (t)
            t->AddRef();
        if (p->texture)
            p->texture->Release();
        p->texture = t;
        p->version = ++m_clock;
        return D3D_OK;
    }

    HRESULT Effect::SetTechnique(D3DXHANDLE technique)
    {
        // Commit and ProgramFor both read m_current, so the technique may not change while a pass
        // is being drawn.
        if (!technique || m_inPass)
            return D3DERR_INVALIDCALL;
        for (std::size_t i = 0; i < m_techniques.size(); ++i)
            if (m_techniques[i].description.name == technique)
            {
                m_current = i;
                return D3D_OK;
            }
        return D3DERR_INVALIDCALL;
    }

    HRESULT Effect::Begin(UINT* passes, DWORD flags)
    {
        if (m_begun)
            return D3DERR_INVALIDCALL;
        if (passes)
            *passes = 1;
        m_begun = true;
        // Cleared before the flag is looked at, so with D3DXFX_DONOTSAVESTATE End finds empty
        // lists and restores nothing.
        m_savedRender.clear();
        m_savedSampler.clear();
        if (flags & D3DXFX_DONOTSAVESTATE)
            return D3D_OK;
        // Only what the pass sets is saved, so states the caller sets inside Begin/End stay.
        for (const auto& [state, value] : m_techniques[m_current].description.states)
        {
            DWORD old = 0;
            m_device.GetRenderState(state, &old);
            m_savedRender.emplace_back(state, old);
        }
        // Samplers without a stage are skipped: their states live in their own sampler objects and
        // do not touch the device's.
        for (const Sampler& s : m_samplers)
            if (s.description.stage >= 0)
                for (const auto& [state, value] : s.description.states)
                {
                    DWORD old = 0;
                    m_device.GetSamplerState(DWORD(s.description.stage), state, &old);
                    m_savedSampler.emplace_back(DWORD(s.description.stage), state, old);
                }
        return D3D_OK;
    }

    HRESULT Effect::BeginPass(UINT pass)
    {
        // Passes neither nest nor repeat without an EndPass, and 0 is the one valid index,
        // matching the count that Begin reports.
        if (!m_begun || m_inPass || pass != 0)
            return D3DERR_INVALIDCALL;
        for (const auto& [state, value] : m_techniques[m_current].description.states)
            m_device.SetRenderState(state, value);
        for (const Sampler& s : m_samplers)
            if (s.description.stage >= 0)
                for (const auto& [state, value] : s.description.states)
                    m_device.SetSamplerState(DWORD(s.description.stage), state, value);
        // Commit may compile programs and sends uniforms, so the context has to be current before
        // it. The device is given the pass last, when its programs and texture list are ready.
        m_device.MakeCurrent();
        Commit();
        m_device.SetActivePass(this);
        m_inPass = true;
        return D3D_OK;
    }

    HRESULT Effect::CommitChanges()
    {
        // Outside a pass there is nothing to do, as BeginPass commits every value set before it.
        if (!m_inPass)
            return D3D_OK;
        m_device.MakeCurrent();
        Commit();
        return D3D_OK;
    }

    HRESULT Effect::EndPass()
    {
        if (!m_inPass)
            return D3DERR_INVALIDCALL;
        // Draws no longer go through the effect from here on, but the technique's render and
        // sampler states stay set until End.
        m_device.SetActivePass(nullptr);
        m_inPass = false;
        return D3D_OK;
    }

    HRESULT Effect::End()
    {
        if (!m_begun)
            return D3DERR_INVALIDCALL;
        // Closes a pass left open, so the device does not keep this effect as its active pass
        // after End.
        if (m_inPass)
            EndPass();
        // Begin read all the old values before BeginPass changed any, so a state listed twice in a
        // technique still returns to the caller's value.
        for (auto it = m_savedRender.rbegin(); it != m_savedRender.rend(); ++it)
            m_device.SetRenderState(it->first, it->second);
        for (auto it = m_savedSampler.rbegin(); it != m_savedSampler.rend(); ++it)
            m_device.SetSamplerState(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it));
        m_begun = false;
        return D3D_OK;
    }

    namespace
    {
        HRESULT CreateEffect(IDirect3DDevice9* device, const std::string& text, const std::string& name,
                             ID3DXEffect** effect, ID3DXBuffer** errors)
        {
            // A null device and a device of another class both give null here and are refused.
            auto* d = dynamic_cast<Device*>(device);
            if (!effect || !d)
                return D3DERR_INVALIDCALL;
            *effect = nullptr;
            auto* created = new Effect(*d);
            std::string log;
            if (!created->Load(text, name, log))
            {
                // The half-loaded effect is given up through its reference count; its destructor
                // deletes the sampler objects that Load had already made.
                created->Release();
                OutputDebugString("Effect: " + log);
                if (errors)
                    *errors = CreateTextBuffer(log);
                return D3DXERR_INVALIDDATA;
            }
            *effect = created;
            return D3D_OK;
        }
    }
}

HRESULT D3DXCreateEffectFromFile(IDirect3DDevice9* device, LPCSTR path, const D3DXMACRO* defines, ID3DXInclude* include,
                                 DWORD, ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    // Both outputs are cleared before any check, so the caller finds null in them after an early
    // failure too.
    if (errors)
        *errors = nullptr;
    if (effect)
        *effect = nullptr;
    // Macros, include handlers and effect pools are refused rather than ignored, so a caller that
    // depends on one sees the failure.
    if (!path || defines || include || pool)
        return D3DERR_INVALIDCALL;
    std::ifstream in = Platform::OpenInputStream(path, true);
    if (!in)
    {
        const std::string message = std::string(path) + ": cannot open the effect file\n";
        Platform::OutputDebugString("Effect: " + message);
        if (errors)
            *errors = Platform::CreateTextBuffer(message);
        return D3DXERR_INVALIDDATA;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path;
    // Messages carry just the file name, and either kind of slash separates folders:
    // "fx\sub/glow.fx" becomes "glow.fx".
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    return Platform::GL::CreateEffect(device, text, name, effect, errors);
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT length, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD, ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    if (errors)
        *errors = nullptr;
    if (effect)
        *effect = nullptr;
    if (!data || defines || include || pool)
        return D3DERR_INVALIDCALL;
    // The length sets the end of the text, so data needs no terminating zero. With no file name to
    // show, messages call the source "effect".
    const std::string text(static_cast<const char*>(data), length);
    return Platform::GL::CreateEffect(device, text, "effect", effect, errors);
}
